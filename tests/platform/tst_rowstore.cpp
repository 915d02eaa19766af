// The compact store of the rows a query read: every kind of value reads back as it was given,
// wherever it stands in its row.

#include "platform/db/RowStore.h"

#include <QDateTime>
#include <QtTest>

#include <limits>

// Each test fills a row from left to right with the add methods, closes it with endRow and reads
// it back by row and column. The stores are local to the tests, so no test depends on another.
class TestRowStore : public QObject
{
    Q_OBJECT

private slots:
    void valueReadsBackAsGiven_data();
    void valueReadsBackAsGiven();
    void engineValuesReadBackAsGiven_data();
    void engineValuesReadBackAsGiven();
    void missingColumnReadsAsNull();
    void rowsOfDifferentLengths();
    void manyRowsReadBackAfterTheBufferGrew();
    void copyAppendedToLeavesTheOriginal();
};

void TestRowStore::valueReadsBackAsGiven_data()
{
    // What is read may differ in type from what was given, so the expected value has its own
    // column: a null text comes back as a plain null, and an int as a 64-bit integer.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("null") << QVariant() << QVariant();
    QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>()) << QVariant();
    QTest::newRow("zero") << QVariant(0LL) << QVariant(0LL);
    // 63 and 64 stand on the two sides of the step from one stored byte to two.
    QTest::newRow("one byte, highest") << QVariant(63LL) << QVariant(63LL);
    QTest::newRow("two bytes") << QVariant(64LL) << QVariant(64LL);
    QTest::newRow("negative") << QVariant(-129LL) << QVariant(-129LL);
    // The two ends of the range, where a lost bit or sign would show.
    QTest::newRow("largest int64") << QVariant(std::numeric_limits<qint64>::max())
                                   << QVariant(std::numeric_limits<qint64>::max());
    QTest::newRow("smallest int64") << QVariant(std::numeric_limits<qint64>::min())
                                    << QVariant(std::numeric_limits<qint64>::min());
    QTest::newRow("int reads as int64") << QVariant(7) << QVariant(7LL);
    QTest::newRow("double") << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("negative double") << QVariant(-1234.5678) << QVariant(-1234.5678);
    // An empty text must not turn into a null. The same holds for the empty blob below.
    QTest::newRow("empty text") << QVariant(QString("")) << QVariant(QString(""));
    QTest::newRow("text, not ASCII") << QVariant(QString("Açúcar ção 日本 🍅"))
                                     << QVariant(QString("Açúcar ção 日本 🍅"));
    QTest::newRow("long text") << QVariant(QString(300, u'x')) << QVariant(QString(300, u'x'));
    // The length is given because the first byte is zero, and a constructor that looks for the end
    // of the text would yield an empty array.
    QTest::newRow("blob with zero bytes")
        << QVariant(QByteArray("\x00\xff\x10", 3)) << QVariant(QByteArray("\x00\xff\x10", 3));
    QTest::newRow("empty blob") << QVariant(QByteArray("")) << QVariant(QByteArray(""));
    const QDateTime moment(QDate(2024, 2, 29), QTime(13, 45, 10));
    QTest::newRow("date and time of another driver") << QVariant(moment) << QVariant(moment);
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
    QTest::newRow("date before the common era") << QVariant(QDate(-4713, 1, 2)) << QVariant(QDate(-4713, 1, 2));
    // An invalid date keeps its type and is not turned into a plain null.
    QTest::newRow("no date") << QVariant(QDate()) << QVariant(QDate());
}

// Between two other values, so that a wrong length would show on the one after it.
void TestRowStore::valueReadsBackAsGiven()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    RowStore rows;
    rows.addText("before", 6);
    rows.addValue(value);
    rows.addInteger(-5);
    rows.endRow();
    QCOMPARE(rows.value(0, 1), expected);
    // Checked apart, because two variants of the same type can compare equal while only one of
    // them is null.
    QCOMPARE(rows.value(0, 1).isNull(), expected.isNull());
    QCOMPARE(rows.value(0, 2), QVariant(-5LL));
    // Reading the whole row must agree with reading its columns one by one.
    QCOMPARE(rows.row(0), QVariantList({QString("before"), expected, -5LL}));
}

// Goes through the typed add methods instead of addValue. The kind picks the method, and the
// expected value is also the source of what is added.
void TestRowStore::engineValuesReadBackAsGiven_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("null") << "null" << QVariant();
    // This is -(2^53 + 1), which a double cannot hold exactly, so a detour through a double would
    // change it.
    QTest::newRow("integer") << "integer" << QVariant(-9007199254740993LL);
    QTest::newRow("double") << "double" << QVariant(2.5);
    QTest::newRow("text") << "text" << QVariant(QString("Pão de açúcar"));
    QTest::newRow("blob") << "blob" << QVariant(QByteArray("\x01\x00\x02", 3));
    QTest::newRow("date") << "date" << QVariant(QDate(2026, 12, 17));
    // The time is handed over as milliseconds since midnight: 10:30:15.123 is 37,815,123.
    QTest::newRow("local date and time") << "local date and time"
                                         << QVariant(QDateTime(QDate(2026, 3, 1), QTime(10, 30, 15, 123)));
    // 86,399,999 ms, the highest value before the date would have to change.
    QTest::newRow("last millisecond of a day")
        << "local date and time" << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)));
    // Zero milliseconds must still read back as a date with a time and not as a date alone.
    QTest::newRow("midnight") << "local date and time" << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
}

void TestRowStore::engineValuesReadBackAsGiven()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, expected);
    RowStore rows;
    // A null comes first, so that the value under test does not stand at the start of the row.
    rows.addNull();
    // A kind with no branch here would add nothing, and the 1.5 would move into column 1 and fail
    // the checks. The length of a text is in UTF-8 bytes, not characters: "Pão de açúcar" has 13
    // characters but 16 bytes.
    if (kind == "null")
        rows.addNull();
    else if (kind == "integer")
        rows.addInteger(expected.toLongLong());
    else if (kind == "double")
        rows.addDouble(expected.toDouble());
    else if (kind == "text")
        rows.addText(expected.toString().toUtf8().constData(), expected.toString().toUtf8().size());
    else if (kind == "date")
        rows.addDate(expected.toDate());
    else if (kind == "local date and time")
        rows.addLocalDateTime(expected.toDate(), expected.toDateTime().time().msecsSinceStartOfDay());
    else if (kind == "blob")
        rows.addBlob(expected.toByteArray().constData(), expected.toByteArray().size());
    rows.addDouble(1.5);
    rows.endRow();
    QCOMPARE(rows.value(0, 1), expected);
    // Variants holding numbers of different types can compare equal, so the type is checked as
    // well.
    QCOMPARE(rows.value(0, 1).metaType(), expected.metaType());
    // Two QDateTime values are equal when they name the same moment, so the comparison above does
    // not show whether the value is in local time.
    if (kind == "local date and time")
        QCOMPARE(rows.value(0, 1).toDateTime().timeSpec(), Qt::LocalTime);
    QCOMPARE(rows.value(0, 2), QVariant(1.5));
}

void TestRowStore::missingColumnReadsAsNull()
{
    RowStore rows;
    rows.addInteger(1);
    rows.endRow();
    // A column past the end of its row is not an error. The result is an invalid variant, which is
    // stricter than null, since a typed null is still valid.
    QVERIFY(rows.value(0, 1).isNull());
    QVERIFY(!rows.value(0, 1).isValid());
}

void TestRowStore::rowsOfDifferentLengths()
{
    RowStore rows;
    QVERIFY(rows.isEmpty());
    rows.addText("a", 1);
    rows.endRow();
    // Closing a row with nothing added stores an empty row, which counts and keeps its place among
    // the others.
    rows.endRow();
    rows.addInteger(2);
    rows.addText("bc", 2);
    rows.endRow();
    QCOMPARE(rows.rowCount(), 3);
    QCOMPARE(rows.row(0), QVariantList({QString("a")}));
    QCOMPARE(rows.row(1), QVariantList());
    QCOMPARE(rows.row(2), QVariantList({2LL, QString("bc")}));
}

void TestRowStore::manyRowsReadBackAfterTheBufferGrew()
{
    RowStore rows;
    // The texts alone come to 5000 * 37 = 185,000 bytes, enough to make the buffer grow while rows
    // are being added.
    const QByteArray text(37, 'y');
    for (int row = 0; row < 5000; ++row) {
        rows.addInteger(row);
        rows.addText(text.constData(), text.size());
        // Quarters are exact in binary, so the doubles can be compared without a tolerance.
        rows.addDouble(row / 4.0);
        rows.endRow();
    }
    QCOMPARE(rows.rowCount(), 5000);
    // Samples from the start, the middle and the very end: growing must neither damage the early
    // rows nor shift the late ones.
    for (const int row : {0, 1, 7, 4096, 4999})
        QCOMPARE(rows.row(row), QVariantList({qint64(row), QString(text), row / 4.0}));
}

void TestRowStore::copyAppendedToLeavesTheOriginal()
{
    RowStore original;
    original.addText("a", 1);
    original.endRow();
    // Both stores are appended to after the copy, first the copy and then the original. If they
    // still shared their bytes, the integer 3 would overwrite the "b" or the other way round.
    RowStore copy = original;
    copy.addText("b", 1);
    copy.endRow();
    original.addInteger(3);
    original.endRow();
    QCOMPARE(copy.rowCount(), 2);
    QCOMPARE(copy.row(1), QVariantList({QString("b")}));
    QCOMPARE(original.rowCount(), 2);
    QCOMPARE(original.row(1), QVariantList{3LL});
}

// No application object is created, as these tests run no event loop.
QTEST_APPLESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
