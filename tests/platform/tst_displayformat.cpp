// Number display formats of screens and reports.

#include "platform/ui/DisplayFormat.h"

#include <QtTest>

class TestDisplayFormat : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
};

void TestDisplayFormat::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("footer count") << 3.0 << "Total:,0"
                                  << "Total:3";
    QTest::newRow("footer count with thousands") << 12345.0 << "Total:,0"
                                                 << "Total:12.345";
    QTest::newRow("money") << 1234.5 << "#,0.00;(#,0.00)"
                           << "1.234,50";
    QTest::newRow("negative money in parentheses") << -1234.5 << "#,0.00;(#,0.00)"
                                                   << "(1.234,50)";
    QTest::newRow("minus sign without a negative section") << -2.5 << "0.00"
                                                           << "-2,50";
    QTest::newRow("negative that rounds to zero") << -0.001 << "0.00"
                                                  << "0,00";
    QTest::newRow("optional decimals") << 2.5 << "0.###"
                                       << "2,5";
    QTest::newRow("zero section") << 0.0 << "0.00;-0.00;zero"
                                  << "zero";
    QTest::newRow("quoted literal") << 7.0 << "\"Cx \"0"
                                    << "Cx 7";
    QTest::newRow("weight") << 18.45 << ",0.000"
                            << "18,450";
}

void TestDisplayFormat::format()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatNumber(value, format), expected);
}

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
