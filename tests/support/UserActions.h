#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

// Focuses a field and types over its text, as a user does (nothing typed clears it).
inline void typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

// Runs `steps` on the modal window that the next action opens, as soon as it shows.
inline void whenModal(std::function<void(QWidget *)> steps)
{
    QTimer::singleShot(0, [steps] {
        QWidget *window = QApplication::activeModalWidget();
        QVERIFY(window);
        QApplication::setActiveWindow(window);
        steps(window);
    });
}
