#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

// The rows a query read, held compactly and turned into QVariants only when a value is read.
// Every row is one run of bytes in a shared buffer: per value one kind byte, then integers in
// as few bytes as they need, other numbers as 8-byte doubles, text as UTF-8 and binary data as
// it is, each with its length. A value of a kind the engine's own types do not cover (other
// drivers' dates, for one) is kept aside as the QVariant it is.
//
//   RowStore rows;
//   rows.addInteger(7);  rows.addText("Açúcar");  rows.endRow();
//   rows.value(0, 1);    // QVariant(QString("Açúcar"))
//
// Values read back as the engine gave them: qlonglong, double, QString, QByteArray, or a null
// QVariant for NULL.
class RowStore
{
public:
    int rowCount() const { return int(m_rowStarts.size()); }
    bool isEmpty() const { return m_rowStarts.isEmpty(); }
    // A null QVariant for a column the row does not have.
    QVariant value(int row, int column) const;
    QVariantList row(int row) const;

    // A row is its values added in column order, then endRow.
    void addNull();
    void addInteger(qint64 value);
    void addDouble(double value);
    void addText(const char *utf8, qsizetype size);
    void addBlob(const void *data, qsizetype size);
    // Any value a driver gives, kept as compactly as its kind allows.
    void addValue(const QVariant &value);
    void endRow();

private:
    enum class Kind : char { Null, Integer, Double, Text, Blob, Other };

    void appendBytes(const void *bytes, qsizetype size);
    void addHeader(Kind kind, quint64 count);
    // Each reads the value that begins at `at` and moves `at` past it.
    void skipValue(qsizetype &at) const;
    QVariant readValue(qsizetype &at) const;
    quint64 countAt(qsizetype &at) const;
    qsizetype rowEnd(int row) const;

    QByteArray m_bytes;
    QList<qsizetype> m_rowStarts;
    qsizetype m_rowStart = 0;
    QVariantList m_others;
};
