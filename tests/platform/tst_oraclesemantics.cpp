// Oracle expressions run through the embedded dialect must give the results Oracle's SQL
// reference documents for them. One table, grouped by function: the row name starts with
// the function or operator it exercises.

#include "DatabaseError.h"
#include "TestDatabase.h"

#include <QtTest>

class TestOracleSemantics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void expression_data();
    void expression();

private:
    std::unique_ptr<TestDatabase> m_database;
};

void TestOracleSemantics::initTestCase()
{
    m_database = std::make_unique<TestDatabase>();
}

void TestOracleSemantics::cleanupTestCase()
{
    m_database.reset();
}

// `result` is the value as the query layer prints it (dates through TO_CHAR, so the table
// shows Oracle's own text); `error` is a part of the expected message when Oracle (or the
// dialect, for what it does not support) refuses the expression.
void TestOracleSemantics::expression_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    auto row = [](const char *name, const char *expression, const char *result) {
        QTest::newRow(name) << QString::fromUtf8(expression) << QString::fromUtf8(result) << QString();
    };

    row("to_date: lower-case model reads mm as the month",
        "to_char(to_date('15/03/2026', 'dd/mm/yyyy'), 'DD/MM/YYYY HH24:MI:SS')", "15/03/2026 00:00:00");
    row("to_date: lower-case time elements", "to_char(to_date('15/03/2026 13:45:10', 'dd/mm/yyyy hh24:mi:ss'), "
                                             "'DD/MM/YYYY HH24:MI:SS')", "15/03/2026 13:45:10");
    row("to_date: mixed-case model", "to_char(to_date('15/03/2026', 'Dd/Mm/yYyY'), 'DD/MM/YYYY')", "15/03/2026");
    row("to_char: lower-case date model", "to_char(to_date('15/03/2026 08:05:09', 'DD/MM/YYYY HH24:MI:SS'), "
                                          "'dd/mm/yyyy hh24:mi:ss')", "15/03/2026 08:05:09");
}

void TestOracleSemantics::expression()
{
    QFETCH(QString, expression);
    QFETCH(QString, result);
    QFETCH(QString, error);
    const QString sql = QStringLiteral("select %1 v from dual").arg(expression);
    if (error.isEmpty()) {
        QCOMPARE(m_database->rows(sql), QStringList{result});
        return;
    }
    try {
        const QStringList rows = m_database->rows(sql);
        QFAIL(qPrintable(QStringLiteral("no error; the rows are %1").arg(rows.join(u'|'))));
    } catch (const DatabaseError &raised) {
        QVERIFY2(raised.text().contains(error, Qt::CaseInsensitive), qPrintable(raised.text()));
    }
}

QTEST_GUILESS_MAIN(TestOracleSemantics)
#include "tst_oraclesemantics.moc"
