/*
 * Packs the rows of a query into one growing byte buffer and decodes them back into QVariants.
 * Each add call appends a kind byte and its payload at m_size, and endRow then records where the
 * finished row began. Values have no fixed width, so a read starts at the row's first byte and
 * walks forward; skipValue and readValue must consume exactly the bytes that the matching add call
 * wrote. Values of kind Other live in m_others, and the buffer holds only their index.
 */
#include "platform/db/RowStore.h"

#include "platform/db/DayNumber.h"
#include "platform/db/Utf8Text.h"

#include <QString>

#include <algorithm>

namespace {

// Integers near zero, negative ones too, take one or two bytes.
quint64 zigzag(qint64 value) { return (quint64(value) << 1) ^ quint64(value >> 63); }
// Undoes zigzag, which stores 0, -1, 1, -2 as 0, 1, 2, 3: the low bit carries the sign, so 3 gives
// 1 ^ -1 = -2.
qint64 unzigzag(quint64 value) { return qint64(value >> 1) ^ -qint64(value & 1); }

} // namespace

// A value's kind and up to two counts in one append: a list reads many thousands of values.
void RowStore::addHeader(Kind kind, quint64 count, std::optional<quint64> secondCount)
{
    // The kind byte and two counts at their longest: 64 bits, seven to a byte, take ten bytes.
    char header[1 + 2 * 10];
    qsizetype size = 0;
    header[size++] = char(kind);
    const auto put = [&](quint64 value) {
        // The low seven bits go first, and the high bit says that more follow: 300 is written as
        // 0xAC 0x02.
        while (value >= 0x80) {
            header[size++] = char(value | 0x80);
            value >>= 7;
        }
        header[size++] = char(value);
    };
    put(count);
    if (secondCount)
        put(*secondCount);
    appendBytes(header, size);
}

quint64 RowStore::countAt(qsizetype &at) const
{
    quint64 count = 0;
    // Has no end check of its own: `at` must stand on a count that addHeader wrote, whose last
    // byte is below 0x80.
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(m_bytes[at++]);
        count |= quint64(byte & 0x7f) << shift;
        if (byte < 0x80)
            return count;
    }
}

void RowStore::addNull()
{
    const char kind = char(Kind::Null);
    appendBytes(&kind, 1);
}

// The 256 gets an empty buffer started, and `needed` wins for one large value: 256 bytes that must
// hold 1000 grow to 1000, not 768.
void RowStore::grow(qsizetype needed) { m_bytes.resize(std::max(needed, 2 * m_bytes.size() + 256)); }

void RowStore::addInteger(qint64 value) { addHeader(Kind::Integer, zigzag(value)); }

void RowStore::addDouble(double value)
{
    char bytes[1 + sizeof value];
    bytes[0] = char(Kind::Double);
    std::memcpy(bytes + 1, &value, sizeof value);
    appendBytes(bytes, sizeof bytes);
}

void RowStore::addText(const char *utf8, qsizetype size)
{
    addHeader(Kind::Text, quint64(size));
    appendBytes(utf8, size);
}

void RowStore::addBlob(const void *data, qsizetype size)
{
    addHeader(Kind::Blob, quint64(size));
    appendBytes(data, size);
}

void RowStore::addDate(const QDate &date) { addHeader(Kind::Date, zigzag(date.toJulianDay())); }

void RowStore::addLocalDateTime(const QDate &date, int millisecondsOfDay)
{
    addHeader(Kind::LocalDateTime, zigzag(date.toJulianDay()), quint64(millisecondsOfDay));
}

void RowStore::addValue(const QVariant &value)
{
    if (value.isNull())
        return addNull();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return addInteger(value.toLongLong());
    case QMetaType::Double:
        return addDouble(value.toDouble());
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        return addText(utf8.constData(), utf8.size());
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return addBlob(bytes.constData(), bytes.size());
    }
    case QMetaType::QDate:
        return addDate(value.toDate());
    default:
        // The index is the list's size before the append, so the header has to be written first.
        addHeader(Kind::Other, quint64(m_others.size()));
        m_others.append(value);
    }
}

void RowStore::endRow()
{
    // After rows of 5 and 3 bytes the starts are 0 and 5 and m_rowStart is 8, which is also where
    // rowEnd ends the last row. Values added since the last endRow therefore stay out of every
    // read.
    m_rowStarts.append(m_rowStart);
    m_rowStart = m_size;
}

qsizetype RowStore::rowEnd(int row) const { return row + 1 < m_rowStarts.size() ? m_rowStarts[row + 1] : m_rowStart; }

void RowStore::skipValue(qsizetype &at) const
{
    switch (Kind(m_bytes[at++])) {
    case Kind::Null:
        break;
    case Kind::Integer:
    case Kind::Date:
    case Kind::Other:
        countAt(at);
        break;
    case Kind::LocalDateTime:
        countAt(at);
        countAt(at);
        break;
    case Kind::Double:
        at += sizeof(double);
        break;
    case Kind::Text:
    case Kind::Blob:
        // The right side is evaluated first, so countAt has already moved `at` past the length
        // when the length is added.
        at += qsizetype(countAt(at));
        break;
    }
}

QVariant RowStore::readValue(qsizetype &at) const
{
    switch (Kind(m_bytes[at++])) {
    case Kind::Null:
        break;
    case Kind::Integer:
        return qlonglong(unzigzag(countAt(at)));
    case Kind::Double: {
        double number;
        // Copied rather than read through a double pointer, because the number can begin at any
        // offset, aligned or not.
        std::memcpy(&number, m_bytes.constData() + at, sizeof number);
        at += sizeof number;
        return number;
    }
    case Kind::Text: {
        const auto size = qsizetype(countAt(at));
        at += size;
        return utf8Text(QByteArrayView(m_bytes.constData() + at - size, size));
    }
    case Kind::Blob: {
        const auto size = qsizetype(countAt(at));
        at += size;
        return QByteArray(m_bytes.constData() + at - size, size);
    }
    case Kind::Date:
        return QDate::fromJulianDay(unzigzag(countAt(at)));
    case Kind::LocalDateTime: {
        const QDate date = QDate::fromJulianDay(unzigzag(countAt(at)));
        // Becomes a fraction of a day: 21600000 milliseconds add 0.25 to the day number.
        const auto milliseconds = double(countAt(at));
        // Through the day number, whose recent conversions are remembered.
        return DayNumber::toDateTime(DayNumber::fromDate(date) + milliseconds / 86400000.0);
    }
    case Kind::Other:
        return m_others[qsizetype(countAt(at))];
    }
    return {};
}

QVariant RowStore::value(int row, int column) const
{
    qsizetype at = m_rowStarts[row];
    const qsizetype end = rowEnd(row);
    // Without the test against `end`, a column beyond the row's last would walk on into the next
    // row.
    for (int skipped = 0; skipped < column && at < end; ++skipped)
        skipValue(at);
    return at < end ? readValue(at) : QVariant();
}

// Decodes the row in one pass, where calling value for each column would walk again from the row's
// start every time.
QVariantList RowStore::row(int row) const
{
    QVariantList values;
    const qsizetype end = rowEnd(row);
    for (qsizetype at = m_rowStarts[row]; at < end;)
        values.append(readValue(at));
    return values;
}
