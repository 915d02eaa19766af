#pragma once

#include <QDate>
#include <QLineEdit>

// A date typed as dd/mm/yyyy, not bound to any field (filters, parameters).
class DateField : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    // An invalid date when the field is empty or holds no real date.
    QDate date() const;
    void setDate(const QDate &date);
};
