// The grids' translation file: optional, and read by position.

#include "platform/ui/GridLocalizer.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks that the grids' texts come from the language at a given position in an ini file, and that
// the caller's own text is used when the file or the key is missing.
class TestGridLocalizer : public QObject
{
    Q_OBJECT

private slots:
    void missingFileKeepsBuiltInTexts();
    void position_data();
    void position();
};

void TestGridLocalizer::missingFileKeepsBuiltInTexts()
{
    GridLocalizer localizer;
    QVERIFY(!localizer.load("/nao/existe/traducaodevexpress.ini", 1));
    QVERIFY(!localizer.isActive());
    QCOMPARE(localizer.text("Footer", "Total"), QString("Total"));
}

void TestGridLocalizer::position_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    // Positions count from zero, so position 1 is [Portugues], whose Footer is "Soma".
    QTest::newRow("second language of the file, in file order")
        << QByteArray("[Zulu]\nFooter=Zulu total\n[Portugues]\nFooter=Soma\n[Espanol]\nFooter=Suma\n") << "Portugues"
        << "Soma";
    // Position 1 is past the only section, so the last one there is gets used.
    QTest::newRow("one language: the position is clamped") << QByteArray("[Portugues]\nFooter=Soma\n") << "Portugues"
                                                           << "Soma";
    // [B] is chosen but has no Footer, so text() returns the "Total" it was given.
    QTest::newRow("key missing from the language") << QByteArray("[A]\n[B]\nOutro=x\n") << "B"
                                                   << "Total";
}

void TestGridLocalizer::position()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, language);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QFile ini(dir.filePath("traducaodevexpress.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(file);
    // Closing writes out the buffered bytes before load() opens the file by name.
    ini.close();
    GridLocalizer localizer;
    QVERIFY(localizer.load(ini.fileName(), 1));
    QCOMPARE(localizer.language(), language);
    QCOMPARE(localizer.text("Footer", "Total"), text);
}

QTEST_GUILESS_MAIN(TestGridLocalizer)
#include "tst_gridlocalizer.moc"
