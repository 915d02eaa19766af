#pragma once

#include <QLineEdit>
#include <QtTest>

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
