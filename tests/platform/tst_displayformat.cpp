// Number display formats of screens and reports.

#include "platform/ui/DisplayFormat.h"

#include <QtTest>

// Checks how a number and a format text become the text on screen, with a dot between thousands
// and a comma before decimals. The table covers sections, literals, signs and rounding, one call
// to DisplayFormat::formatNumber() a row. The last test comes back to one format after many
// others, because parsed formats are kept between calls.
class TestDisplayFormat : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void aFormatAgainAfterManyOthers();
};

void TestDisplayFormat::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // The comma in the format asks for thousands separators and is never printed itself, as the
    // next row shows with 12345.
    QTest::newRow("footer count") << 3.0 << "Total:,0"
                                  << "Total:3";
    QTest::newRow("footer count with thousands") << 12345.0 << "Total:,0"
                                                 << "Total:12.345";
    QTest::newRow("money") << 1234.5 << "#,0.00;(#,0.00)"
                           << "1.234,50";
    // The second section is for negatives and brings its own parentheses, so no minus sign is
    // added.
    QTest::newRow("negative money in parentheses") << -1234.5 << "#,0.00;(#,0.00)"
                                                   << "(1.234,50)";
    QTest::newRow("minus sign without a negative section") << -2.5 << "0.00"
                                                           << "-2,50";
    // The sign is decided after rounding: -0.001 becomes 0.00, and "-0,00" must not appear.
    QTest::newRow("negative that rounds to zero") << -0.001 << "0.00"
                                                  << "0,00";
    QTest::newRow("optional decimals") << 2.5 << "0.###"
                                       << "2,5";
    // The third section replaces the whole text for zero, even with no digit places in it.
    QTest::newRow("zero section") << 0.0 << "0.00;-0.00;zero"
                                  << "zero";
    QTest::newRow("quoted literal") << 7.0 << "\"Cx \"0"
                                    << "Cx 7";
    QTest::newRow("weight") << 18.45 << ",0.000"
                            << "18,450";
    // Halves round up as the decimals the values were, not as their nearest doubles (below them).
    QTest::newRow("half a cent rounds up") << 2596.995 << "#,0.00;(#,0.00)"
                                           << "2.597,00";
    // The magnitude is rounded, so a negative half goes away from zero, just as its positive twin
    // does.
    QTest::newRow("negative half a cent") << -2596.995 << "#,0.00;(#,0.00)"
                                          << "(2.597,00)";
    QTest::newRow("half a cent below one") << 1.005 << "0.00"
                                           << "1,01";
    // Rounding gives 1000.00, so the separators must be placed after the carry, not before.
    QTest::newRow("the carry reaches the thousands") << 999.995 << "#,0.00"
                                                     << "1.000,00";
    QTest::newRow("less than half a cent stays") << 2.674999 << "0.00"
                                                 << "2,67";
    QTest::newRow("a half rounds up to a whole number") << 2.5 << "0"
                                                        << "3";
    QTest::newRow("a large total") << 123456789.125 << "#,0.00"
                                   << "123.456.789,13";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "#,0.00"
                              << "inf";
    // Three decimals give 1.000; the optional zeros then go, and the comma with them.
    QTest::newRow("optional decimals drop the zeros a carry leaves") << 0.9999 << "0.###"
                                                                     << "1";
}

void TestDisplayFormat::format()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatNumber(value, format), expected);
}

// Formats are parsed once and remembered, so many of them only up to a bound (any text is a
// format): one used again after a thousand others formats as the first time.
void TestDisplayFormat::aFormatAgainAfterManyOthers()
{
    const QString money = QStringLiteral("#,0.00;(#,0.00)");
    QCOMPARE(DisplayFormat::formatNumber(-1234.5, money), QString("(1.234,50)"));
    // Each turn makes a new format. For box 10 it is "Cx 10: " in quotes and then 0, which gives
    // "Cx 10: 7": the quoted digits are text, not places for the number.
    for (int box = 0; box < 1000; ++box)
        QCOMPARE(DisplayFormat::formatNumber(7, QStringLiteral("\"Cx %1: \"0").arg(box)),
                 QStringLiteral("Cx %1: 7").arg(box));
    QCOMPARE(DisplayFormat::formatNumber(-1234.5, money), QString("(1.234,50)"));
}

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
