#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <cstring>
#include <optional>

// The rows a query read, held compactly and turned into QVariants only when a value is read.
// Every row is one run of bytes in a shared buffer: per value one kind byte, then integers
// (and dates, as their day and milliseconds) in as few bytes as they need, other numbers as
// 8-byte doubles, text as UTF-8 and binary data as it is, each with its length. A value of a
// kind the engine's own types do not cover (other drivers' date-times, for one) is kept aside
// as the QVariant it is.
//
//   RowStore rows;
//   rows.addInteger(7);  rows.addText("Açúcar");  rows.endRow();
//   rows.value(0, 1);    // QVariant(QString("Açúcar"))
//
// Values read back as the engine gave them: qlonglong, double, QString, QByteArray, QDate,
// a local QDateTime, or a null QVariant for NULL. Dates and times are kept as their day and
// milliseconds and made into Qt's values only when read: a list of many rows shows few of them.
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
    void addDate(const QDate &date);
    // A local date and time: the date and the milliseconds since its midnight.
    void addLocalDateTime(const QDate &date, int millisecondsOfDay);
    // Any value a driver gives, kept as compactly as its kind allows.
    void addValue(const QVariant &value);
    void endRow();

private:
    enum class Kind : char { Null, Integer, Double, Text, Blob, Date, LocalDateTime, Other };

    // A list appends its values by the many thousand, a few bytes each: the buffer is sized
    // ahead, by doubling, and resized only when full (QByteArray::resize on every value cost
    // more than the copy).
    void appendBytes(const void *bytes, qsizetype size)
    {
        // An empty value may come as a null pointer, which memcpy may not be given.
        if (size == 0)
            return;
        if (m_size + size > m_bytes.size())
            grow(m_size + size);
        std::memcpy(m_bytes.data() + m_size, bytes, size_t(size));
        m_size += size;
    }
    void grow(qsizetype needed);
    void addHeader(Kind kind, quint64 count, std::optional<quint64> secondCount = std::nullopt);
    // Each reads the value that begins at `at` and moves `at` past it.
    void skipValue(qsizetype &at) const;
    QVariant readValue(qsizetype &at) const;
    quint64 countAt(qsizetype &at) const;
    qsizetype rowEnd(int row) const;

    // The values' bytes: the first m_size of m_bytes.
    QByteArray m_bytes;
    qsizetype m_size = 0;
    QList<qsizetype> m_rowStarts;
    qsizetype m_rowStart = 0;
    QVariantList m_others;
};
