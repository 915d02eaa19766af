// The substitute host as admins and the module meet it: init-db, sql, and the module's
// exported surface.

#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLibrary>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <unistd.h>

namespace {

// What one finished child process leaves behind. Tests compare `status` and `lines` exactly and
// mostly search `errors` for a fragment, because messages may carry a prefix.
struct Run
{
    // The exit code, or -1 when a crash ended the process, so a crash cannot pass for one of the
    // codes 0, 1 and 2 the tests expect.
    int status;
    // Standard output split at line feeds with empty lines dropped: the trailing line feed adds no
    // element, and a statement that prints nothing gives an empty list.
    QStringList lines;
    QString errors;
};

// Blocks until the program ends, for at most 60 seconds, and reads both streams afterwards from
// QProcess's buffers. The program's files are therefore no longer in use when a test inspects or
// copies a folder.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(60000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            out.split(u'\n', Qt::SkipEmptyParts), QString::fromUtf8(process.readAllStandardError())};
}

Run host(const QStringList &arguments,
         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    return run(QStringLiteral(KELTA_HOST), arguments, environment);
}

// `sql` with the argument `v=` followed by `value`'s bytes, which need not be UTF-8: QProcess
// would encode a text argument as UTF-8, so the shell's printf writes them.
Run sqlWithRawValue(const QString &folder, const QString &statement, const QByteArray &value)
{
    // Each byte becomes a backslash and three octal digits, so no quote, percent sign or space of
    // the value can act in the script or in printf's format. 0xC9 is 201, written \311. The cast
    // through uchar matters where char is signed: the byte would otherwise widen to a huge number.
    QString octal;
    for (const char byte : value)
        octal += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    // With `sh -c`, the arguments after the script become $0, $1 and $2: here the host, the folder
    // and the statement. `exec` replaces the shell, so the status read is the host's own. Command
    // substitution strips trailing line feeds and cannot carry a zero byte, so a value must not
    // depend on either.
    const QString script = QStringLiteral("exec \"$0\" sql \"$1\" \"$2\" \"v=$(printf '%1')\"").arg(octal);
    return run(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"), script, QStringLiteral(KELTA_HOST), folder, statement});
}

// Every file of a folder with its size and contents, to tell whether anything changed.
QStringList folderState(const QString &folder)
{
    // Sorted by name, so two snapshots compare element by element. Hidden files count too;
    // subfolders are not entered.
    QStringList state;
    const QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile content(file.filePath());
        content.open(QIODevice::ReadOnly);
        state.append(QStringLiteral("%1 %2 %3")
                         .arg(file.fileName())
                         .arg(file.size())
                         .arg(QString::fromLatin1(
                             QCryptographicHash::hash(content.readAll(), QCryptographicHash::Md5).toHex())));
    }
    return state;
}

// A rollback journal left by a transaction across files: it names its super-journal.
void writeJournal(const QString &path, const QByteArray &superJournal)
{
    // The first 512 bytes are the 8-byte mark and 504 zeros. The record that names the
    // super-journal follows: a page number, the name, its length, four zero bytes and the mark
    // again.
    QByteArray journal = QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\0');
    QByteArray number(4, '\0');
    // 0x40000000 / 4096 is 262144, plus 1 gives 262145: the number, counting from 1, of the
    // 4096-byte page that holds that offset. It is stored big-endian whatever the machine's own
    // order.
    qToBigEndian<quint32>(0x40000000u / 4096 + 1, number.data());
    journal += number + superJournal;
    // The buffer is reused: the page number has already been copied into `journal`. The 35-byte
    // name the tests pass gives a length of 35 here and a file of 567 bytes in all.
    qToBigEndian<quint32>(quint32(superJournal.size()), number.data());
    journal += number + QByteArray(4, '\0') + QByteArray::fromHex("d9d505f920a163d7");
    QFile file(path);
    // A failed check here returns from this helper only. The calling test is marked as failed but
    // goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(journal);
}

} // namespace

// Qt Test runs initTestCase first and then the other slots in the order declared, calling a slot
// once per row of its `_data` partner. Tests share the demo database initTestCase makes; one that
// damages a file, or changes values other tests read, works on its own copy.
class TestHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void initDbRefusesAnExistingDatabase();
    void emptyDatabaseHasNoDemoRows();
    void statements_data();
    void statements();
    void sequencesAdvance();
    void failingStatementExitsNonZero();
    void moduleExportsExactlyTheEntryPoints_data();
    void moduleExportsExactlyTheEntryPoints();
    void hostConnectionOutlivesTheModule();
    void moduleFailureEndsTheHostCleanly();
    void brokenFolderIsRefused_data();
    void brokenFolderIsRefused();
    void lockedFileIsRefused();
    void strandedJournalsAreRefused();
    void aFinishedJournalIsClearedOnOpening();
    void initDbLeavesLeftoverFilesAlone();
    void initDbCreatesAFolderForItsOwnerOnly();
    void sqlRunsOneStatement();
    void sqlChangesLastAndLeaveNoJournal();
    void commandsLoadNoWindowLibrary_data();
    void commandsLoadNoWindowLibrary();
    void sqlParameters_data();
    void sqlParameters();
    void textThatIsNoUtf8IsRefused_data();
    void textThatIsNoUtf8IsRefused();
    void aLeadingByteOrderMarkIsPartOfTheText();
    void checkDbFindsWhatBreaksTheStock_data();
    void checkDbFindsWhatBreaksTheStock();
    void setRoleNeverPrintsThePassword();

private:
    // The name must be new within m_dir: QFile::copy does not overwrite, so files of an earlier
    // copy would stay as they were.
    QString copyOfDemo(const QString &name);
    // Holds every folder the tests make and is removed, with its contents, when the test object
    // goes.
    QTemporaryDir m_dir;
    // The path of the shared demo database, set by initTestCase and empty before it.
    QString m_demo;
};

QString TestHost::copyOfDemo(const QString &name)
{
    const QString folder = m_dir.filePath(name);
    QDir().mkpath(folder);
    for (const QString &file : QDir(m_demo).entryList(QDir::Files))
        QFile::copy(QDir(m_demo).filePath(file), QDir(folder).filePath(file));
    return folder;
}

void TestHost::initTestCase()
{
    m_demo = m_dir.filePath("demo");
    const Run created = host({"init-db", m_demo});
    // When this fails, Qt Test skips the remaining tests, which all may rely on the demo database
    // being there.
    QVERIFY2(created.status == 0, qPrintable(created.errors));
}

void TestHost::initDbRefusesAnExistingDatabase()
{
    const Run again = host({"init-db", m_demo});
    QVERIFY(again.status != 0);
    QVERIFY(again.errors.contains("already exists"));
}

void TestHost::emptyDatabaseHasNoDemoRows()
{
    const QString empty = m_dir.filePath("empty");
    QCOMPARE(host({"init-db", empty, "--empty"}).status, 0);
    // The alias is written `n` but expected as `N`: an unquoted name is printed in upper case, as
    // Oracle reports it.
    QCOMPARE(host({"sql", empty, "select count(*) n from kelta_fis.empresa"}).lines, QStringList({"N", "0"}));
}

void TestHost::statements_data()
{
    // What follows `sql` and the folder on the command line: the statement first, then parameter
    // values or options.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    // The model '09' keeps a leading place for the sign, so 1 becomes " 01" and the name starts
    // with "( 01) ". Line feeds and the comment inside the statement must get through translation
    // too.
    const QString companies = "select /*PRG#7634*/ * from(\nselect codigo_empresa,\n"
                              "'('||to_char(codigo_empresa,'09')||') '||razao_social razao_social\n"
                              "from kelta_fis.empresa\nwhere KELTA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1\n"
                              ")order by razao_social";
    QTest::newRow("session user") << QStringList{"select user \"USER\" from dual"} << QStringList{"USER", "OPERADOR"};
    // The user is given in lower case and must come back in upper case.
    QTest::newRow("another user") << QStringList{"select user \"USER\" from dual", "--user", "consulta"}
                                  << QStringList{"USER", "CONSULTA"};
    QTest::newRow("companies the operator may use")
        << QStringList{companies}
        << QStringList{"CODIGO_EMPRESA\tRAZAO_SOCIAL", "1\t( 01) FRIGORIFICO KELTA ALIMENTOS S/A",
                       "2\t( 02) KELTA ALIMENTOS FILIAL SUL"};
    // The same statement as the row before, with only the user changed: PERMISSAO_EMPRESA must now
    // let company 1 through and hold back company 2.
    QTest::newRow("companies a read-only user may use")
        << QStringList{companies, "--user", "CONSULTA"}
        << QStringList{"CODIGO_EMPRESA\tRAZAO_SOCIAL", "1\t( 01) FRIGORIFICO KELTA ALIMENTOS S/A"};
    // A computed date comes out as a day number counted from 30 December 1899, so 1 January 2025
    // would print as 45658. The demo's limit for company 1 is 5 days.
    QTest::newRow("future-days limit")
        << QStringList{"select trunc((sysdate) + pm.dias_futuros_estoque) as data_limite \n"
                       "from kelta_mat.parametro_materiais pm\nwhere pm.codigo_empresa = :codigo_empresa ",
                       "codigo_empresa=1"}
        << QStringList{"DATA_LIMITE", QString::number(QDate(1899, 12, 30).daysTo(QDate::currentDate().addDays(5)))};
    // Unlike the computed date above, a date column is printed as a date with its time. The demo's
    // dates are relative to the day it was made, here 25 days back, so the expectation is computed
    // and not a fixed text.
    QTest::newRow("date column printed with its time")
        << QStringList{"select data_movimento from kelta_ven.requisicao_produto where id_requisicao_produto = :id",
                       "id=1001"}
        << QStringList{"DATA_MOVIMENTO", QDate::currentDate().addDays(-25).toString("dd/MM/yyyy") + " 00:00:00"};
    QTest::newRow("text parameter") << QStringList{"select count(*) n from kelta.usuario_banco where username = :u",
                                                   "u=OPERADOR"}
                                    << QStringList{"N", "1"};
    // Without a result set there is not even a header line, so the expected list is empty.
    QTest::newRow("statement without rows prints nothing")
        << QStringList{"delete kelta.kelta_session where name like '*BDE*%'"} << QStringList{};
}

void TestHost::statements()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    const Run run = host(QStringList{"sql", m_demo} + arguments);
    QVERIFY2(run.status == 0, qPrintable(run.errors));
    QCOMPARE(run.lines, expected);
}

void TestHost::sequencesAdvance()
{
    // Each run is a process of its own, so the second number follows the first only if the advance
    // was stored in the database files.
    const QString next = "SELECT kelta_ven.sq_requisicao_produto_item.NEXTVAL SEQUENCIAL FROM DUAL";
    const Run first = host({"sql", m_demo, next});
    const Run second = host({"sql", m_demo, next});
    QCOMPARE(first.lines.value(0), QString("SEQUENCIAL"));
    // Element 0 is the header and element 1 the number. If nothing were printed, both sides would
    // read 0 and the check would fail, as 0 is not 0 + 1.
    QCOMPARE(second.lines.value(1).toInt(), first.lines.value(1).toInt() + 1);
}

void TestHost::failingStatementExitsNonZero()
{
    const Run run = host({"sql", m_demo, "select * from kelta.nao_existe"});
    QVERIFY(run.status != 0);
    // Compared whole, not searched: the name must appear as the statement wrote it, schema
    // included.
    QCOMPARE(run.errors.trimmed(), QString("no such table: kelta.nao_existe"));
}

void TestHost::moduleExportsExactlyTheEntryPoints_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("exported");
    QTest::newRow("DBSync") << "DBSync" << true;
    QTest::newRow("Ex_F_RequisicaoProduto") << "Ex_F_RequisicaoProduto" << true;
    QTest::newRow("LibExit") << "LibExit" << true;
    // This row and the next use C++ mangled names, which must keep matching the module's
    // functions: a name that exists nowhere resolves to null as well.
    QTest::newRow("no helper") << "_Z19LeParametrosSessaov" << false;
    QTest::newRow("no internal routine") << "_Z16MostraFormularioP7QDialogb" << false;
}

void TestHost::moduleExportsExactlyTheEntryPoints()
{
    QFETCH(QString, symbol);
    QFETCH(bool, exported);
    QLibrary module(QStringLiteral(KELTA_MODULE));
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    QCOMPARE(module.resolve(symbol.toLatin1().constData()) != nullptr, exported);
}

void TestHost::hostConnectionOutlivesTheModule()
{
    // Opened by the test, which plays the host here, and declared outside the block so that it is
    // still open after the module is unloaded.
    TestDatabase database;
    {
        QLibrary module(QStringLiteral(KELTA_MODULE));
        QVERIFY2(module.load(), qPrintable(module.errorString()));
        using DBSync = void (*)(void *, const char *, void *);
        using LibExit = void (*)();
        // Kept in a variable because DBSync receives a bare pointer into it, which must stay valid
        // for the whole call.
        const QByteArray handle = database.connectionName().toUtf8();
        reinterpret_cast<DBSync>(module.resolve("DBSync"))(nullptr, handle.constData(), nullptr);
        // LibExit has to come before the unload, while the module's code is still mapped.
        reinterpret_cast<LibExit>(module.resolve("LibExit"))();
        QVERIFY(module.unload());
    }
    // Every function of the connection must still be the host's own.
    QCOMPARE(database.value("select user \"USER\" from dual").toString(), QString("OPERADOR"));
    // The value changes from call to call, so it is enough that one comes back. A function left
    // registered by the module would point into unmapped code here.
    QVERIFY(database.value("select sysdate from dual").isValid());
}

void TestHost::moduleFailureEndsTheHostCleanly()
{
    const Run run = host({"--database", m_demo, "--module", THROWING_MODULE});
    // Status 1 means the host caught the exception and exited by itself; an uncaught one would
    // abort the process and give -1.
    QCOMPARE(run.status, 1);
    // The text comes from the exception's what(), whose code belongs to the module, so the host
    // must take it before unloading. Whatever the host prints ahead of it is left open.
    QVERIFY2(run.errors.trimmed().endsWith("the module failed at start-up"), qPrintable(run.errors));
}

void TestHost::brokenFolderIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // empty: the file is removed
    QTest::addColumn<QString>("cause");
    QTest::newRow("main.db missing") << "main.db" << QByteArray() << "main.db is missing";
    QTest::newRow("schema file missing") << "kelta_ven.db" << QByteArray() << "kelta_ven.db is missing";
    // QByteArray(8192, 'x') is written as it stands, while "other" and "half" in the rows below
    // are markers that choose a kind of damage and never reach the file.
    QTest::newRow("garbage in main.db") << "main.db" << QByteArray(8192, 'x') << "main.db is not a database file";
    QTest::newRow("empty schema file") << "kelta.db" << QByteArray("") << "kelta.db is empty";
    QTest::newRow("another system's database")
        << "kelta_ven.db" << QByteArray("other") << "kelta_ven.db is not a database of this system";
    QTest::newRow("truncated schema file") << "kelta_pcp.db" << QByteArray("half") << "kelta_pcp.db is damaged";
}

void TestHost::brokenFolderIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, cause);
    const QString folder = copyOfDemo(QTest::currentDataTag());
    const QString path = QDir(folder).filePath(file);
    // A null array removes the file. QByteArray("") is empty but not null, so the "empty schema
    // file" row falls through to the last branch, which cuts the file to zero bytes.
    if (content.isNull()) {
        QVERIFY(QFile::remove(path));
    } else if (content == "other") {
        QFile::remove(path);
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(path);
        QVERIFY(other.open());
        // Creating a table makes SQLite write the file. A database opened and closed without a
        // change would stay at zero bytes and be a case of an empty file instead.
        QSqlQuery(other).exec("create table unrelated (id integer)");
        other.close();
        // The last handle must go before removeDatabase, or Qt warns that the connection is still
        // in use.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    } else if (content == "half") {
        QFile truncated(path);
        // The start of the file stays intact, so it still looks like a SQLite database and only
        // its missing second half gives it away.
        QVERIFY(truncated.resize(truncated.size() / 2));
    } else {
        QFile overwritten(path);
        QVERIFY(overwritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
        overwritten.write(content);
    }
    // Taken after the damage, so any repair, new file or journal made by the refused start shows
    // up as a difference.
    const QStringList before = folderState(folder);
    // Twice: a refused start leaves nothing behind that would change the second one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Run run = host({"--database", folder});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.errors.contains(cause), qPrintable(run.errors));
        QCOMPARE(folderState(folder), before);
    }
}

void TestHost::lockedFileIsRefused()
{
    const QString folder = copyOfDemo("locked");
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
    other.setDatabaseName(QDir(folder).filePath("kelta_ven.db"));
    QVERIFY(other.open());
    QSqlQuery lock(other);
    QVERIFY(lock.exec("PRAGMA locking_mode = EXCLUSIVE"));
    // Held by the test process while the host, another process, tries to open the same file.
    QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
    const Run run = host({"--database", folder});
    // The lock and the connection are released before the result is checked: a failed check
    // returns at once and would leave "locker" registered.
    lock.exec("ROLLBACK");
    lock.finish();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("locker");
    QCOMPARE(run.status, 1);
    QVERIFY2(run.errors.contains("kelta_ven.db is locked by another program"), qPrintable(run.errors));
}

void TestHost::strandedJournalsAreRefused()
{
    const QString folder = copyOfDemo("moved");
    // The named super-journal lies in another folder, as when a database is moved after an
    // interrupted transaction.
    writeJournal(QDir(folder).filePath("kelta_ven.db-journal"), "/srv/kelta/antes/main.db-mj0A1B2C3D");
    const QStringList before = folderState(folder);
    const Run run = host({"--database", folder});
    QCOMPARE(run.status, 1);
    // Both names are needed in the message: the journal that blocks the start and the folder it
    // points to.
    QVERIFY2(run.errors.contains("kelta_ven.db-journal") && run.errors.contains("/srv/kelta/antes"),
             qPrintable(run.errors));
    QCOMPARE(folderState(folder), before);
}

// A crash after the commit point leaves journals whose header the engine has zeroed: nothing
// to roll back, though they still name their super-journal. The folder opens, moved or not,
// and the journal goes.
void TestHost::aFinishedJournalIsClearedOnOpening()
{
    const QString folder = copyOfDemo("finished");
    const QString journal = QDir(folder).filePath("kelta_ven.db-journal");
    writeJournal(journal, "/srv/kelta/antes/main.db-mj0A1B2C3D");
    QFile file(journal);
    // ReadWrite keeps the existing contents; WriteOnly alone would truncate the file and lose the
    // super-journal's name at its end.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Zeros bytes 0 to 27, which include the leading mark. The rest, with the closing mark and the
    // name, stays.
    file.write(QByteArray(28, '\0'));
    file.close();
    const Run run = host({"sql", folder, "select count(*) n from kelta_ven.requisicao_produto"});
    QVERIFY2(run.status == 0, qPrintable(run.errors));
    QCOMPARE(run.lines.value(0), QString("N"));
    QVERIFY(!QFile::exists(journal));
    // The database must also pass the check once the journal is gone.
    QCOMPARE(host({"check-db", folder}).status, 0);
}

void TestHost::initDbLeavesLeftoverFilesAlone()
{
    const QString folder = copyOfDemo("leftover");
    // Only main.db is missing now; the schema files remain, and they alone must make init-db
    // refuse.
    QVERIFY(QFile::remove(QDir(folder).filePath("main.db")));
    const QStringList before = folderState(folder);
    const Run run = host({"init-db", folder});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.errors.contains("already exists"), qPrintable(run.errors));
    QCOMPARE(folderState(folder), before);
}

void TestHost::initDbCreatesAFolderForItsOwnerOnly()
{
    const QString folder = m_dir.filePath("private");
    QCOMPARE(host({"init-db", folder, "--empty"}).status, 0);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask keeps the group and other bits: 0700 leaves nothing, while 0750 would leave 0050
    // and fail.
    QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
        QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
}

void TestHost::sqlRunsOneStatement()
{
    const Run run = host({"sql", m_demo, "update kelta.config_kelta set nome_instalacao = 'X'; select 1 from dual"});
    QCOMPARE(run.status, 1);
    // The text is refused as a whole: the query that follows finds the old name, so the update
    // ahead of the semicolon has not run either. That is why the shared demo can be used.
    QVERIFY2(run.errors.contains("one statement is expected"), qPrintable(run.errors));
    QCOMPARE(host({"sql", m_demo, "select nome_instalacao from kelta.config_kelta"}).lines,
             QStringList({"NOME_INSTALACAO", "KELTA ERP"}));
}

// `sql` ends without closing the embedded connection: its change must be committed and its
// journal gone, or the next start would refuse the folder.
void TestHost::sqlChangesLastAndLeaveNoJournal()
{
    const QString folder = copyOfDemo("sql-change");
    const Run change = host({"sql", folder, "update kelta.config_kelta set nome_instalacao = 'PLANTA 78'"});
    QVERIFY2(change.status == 0, qPrintable(change.errors));
    QCOMPARE(QDir(folder).entryList({"*-journal", "*-wal"}, QDir::Files | QDir::Hidden), QStringList());
    // Read by a new process, so the value comes from the files and not from the first run's
    // memory.
    QCOMPARE(host({"sql", folder, "select nome_instalacao from kelta.config_kelta"}).lines,
             QStringList({"NOME_INSTALACAO", "PLANTA 78"}));
}

void TestHost::commandsLoadNoWindowLibrary_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("sql") << QStringList{"sql", m_demo, "select 1 n from dual"};
    // init-db refuses a folder that already holds a database, so this one must not be used by
    // another test.
    QTest::newRow("init-db") << QStringList{"init-db", m_dir.filePath("without-windows"), "--empty"};
}

// The command-line commands start without Qt's window libraries, which would cost more
// than the statement they run.
void TestHost::commandsLoadNoWindowLibrary()
{
    QFETCH(QStringList, arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The loader names each library it loads on standard error.
    environment.insert("LD_DEBUG", "files");
    const Run run = host(arguments, environment);
    QCOMPARE(run.status, 0);
    // Guards the two checks below, which would also hold if the loader had reported nothing at
    // all.
    QVERIFY2(run.errors.contains("libQt6Core"), "the loader reported no library");
    QVERIFY2(!run.errors.contains("libQt6Gui"), "the command loaded Qt's GUI library");
    QVERIFY2(!run.errors.contains("libQt6Widgets"), "the command loaded Qt's widget library");
}

void TestHost::sqlParameters_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    const QString statement = "select count(*) n from kelta.usuario_banco where username = :u";
    QTest::newRow("missing value") << QStringList{statement} << "parameter :u has no value";
    QTest::newRow("value for no parameter")
        << QStringList{statement, "u=OPERADOR", "x=1"} << "the statement has no parameter :x";
}

void TestHost::sqlParameters()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const Run run = host(QStringList{"sql", m_demo} + arguments);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.errors.contains(error), qPrintable(run.errors));
    // Standard output stays empty, header included: parameters are checked before any result is
    // printed.
    QVERIFY(run.lines.isEmpty());
}

void TestHost::textThatIsNoUtf8IsRefused_data()
{
    // The SQL expression stored in the column: either the parameter, with the bytes in `value`, or
    // a cast that makes the text inside the engine, with `value` null.
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("error");
    // Arguments are counted from 1 after the program: `sql`, the folder, the statement and then
    // `v=...` as number 4.
    QTest::newRow("Latin-1 byte in an argument") << ":v" << QByteArray("CAF\xc9") << "argument 4 is not UTF-8 text";
    // 0xC3 opens a two-byte sequence whose second byte is missing. With 0x89 after it, as in the
    // next row, it is É.
    QTest::newRow("sequence cut off at an argument's end")
        << ":v" << QByteArray("CAF\xc3") << "argument 4 is not UTF-8 text";
    QTest::newRow("UTF-8 argument") << ":v" << QByteArray("CAF\xc3\x89") << "";
    // No argument holds a bad byte here, so the refusal has to come from the engine when it meets
    // the text the cast made.
    QTest::newRow("Latin-1 byte made by the statement") << "cast(x'434146c9' as text)" << QByteArray() << "ORA-29275";
    QTest::newRow("UTF-8 made by the statement") << "cast(x'434146c389' as text)" << QByteArray() << "";
}

void TestHost::textThatIsNoUtf8IsRefused()
{
    QFETCH(QString, assignment);
    QFETCH(QByteArray, value);
    QFETCH(QString, error);
    const QString folder = copyOfDemo(QString("utf8-%1").arg(QTest::currentDataTag()));
    const QString update =
        "update kelta_ven.requisicao_produto set observacao = " + assignment + " where id_requisicao_produto = 1002";
    const Run written = value.isNull() ? host({"sql", folder, update}) : sqlWithRawValue(folder, update, value);
    // Read back in a separate run whatever the outcome, so a refused update is also shown to have
    // left the demo's text in place.
    const QStringList stored =
        host({"sql", folder, "select observacao from kelta_ven.requisicao_produto where id_requisicao_produto = 1002"})
            .lines;
    if (error.isEmpty()) {
        QVERIFY2(written.status == 0, qPrintable(written.errors));
        QCOMPARE(stored, QStringList({"OBSERVACAO", "CAFÉ"}));
        return;
    }
    QCOMPARE(written.status, 1);
    QVERIFY2(written.errors.contains(error), qPrintable(written.errors));
    QCOMPARE(stored, QStringList({"OBSERVACAO", "EMBALAGENS E INSUMOS PARA A SEMANA"}));
}

// U+FEFF is a character like any other in an argument: dropping it would store another text.
void TestHost::aLeadingByteOrderMarkIsPartOfTheText()
{
    const QString folder = copyOfDemo("bom");
    // The literal is split after \xbf because a hex escape takes every hex digit that follows, and
    // C, A, F and E are all hex digits. The three bytes form one character, so the stored length
    // is 1 + 4 = 5.
    const Run written = sqlWithRawValue(
        folder, "update kelta_ven.requisicao_produto set observacao = :v where id_requisicao_produto = 1002",
        QByteArray("\xef\xbb\xbf"
                   "CAFE"));
    QVERIFY2(written.status == 0, qPrintable(written.errors));
    QCOMPARE(host({"sql", folder,
                   "select length(observacao) n from kelta_ven.requisicao_produto where id_requisicao_produto = 1002"})
                 .lines,
             QStringList({"N", "5"}));
}

void TestHost::checkDbFindsWhatBreaksTheStock_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("damagesAFile");
    QTest::addColumn<QString>("reported");
    QTest::newRow("intact") << QString() << false << "ok";
    // Box and item refer to each other: the item names its lot, and the lot names the item that
    // took it. This row clears the lot's side only.
    QTest::newRow("box no longer marked by its item")
        << "update kelta_pcp.lote_entrada set id_requisicao_produto_item = null where id_lote_entrada = 19" << false
        << "item 5001 of requisition 1001 takes lot 19, whose box is not marked taken by it (its mark: '')";
    QTest::newRow("box marked by an item that does not exist")
        << "update kelta_pcp.lote_entrada set id_requisicao_produto_item = 777 where id_lote_entrada = 3" << false
        << "box 1000000003 (lot 3) is marked taken by item 777, which does not exist";
    // Item 5005 exists, unlike 777 above, but names lot 40 and not lot 3, so the two sides
    // disagree.
    QTest::newRow("box marked by the item of another box")
        << "update kelta_pcp.lote_entrada set id_requisicao_produto_item = 5005 where id_lote_entrada = 3" << false
        << "box 1000000003 (lot 3) is marked taken by item 5005, whose lot is 40";
    QTest::newRow("damaged file") << QString() << true << "kelta_rh.db: ";
}

// What an administrator runs after a crash: every fact that does not hold, and a status that
// says whether any does not.
void TestHost::checkDbFindsWhatBreaksTheStock()
{
    QFETCH(QString, damage);
    QFETCH(bool, damagesAFile);
    QFETCH(QString, reported);
    const QString folder = copyOfDemo(QString("check-%1").arg(QTest::currentDataTag()));
    if (!damage.isEmpty())
        QCOMPARE(host({"sql", folder, damage}).status, 0);
    if (damagesAFile) {
        QFile file(QDir(folder).filePath("kelta_rh.db"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Overwrites bytes 5000 to 8999 and leaves SQLite's 100-byte header alone, so the file is
        // still recognised as a database and the damage lies in its pages.
        file.seek(5000);
        file.write(QByteArray(4000, 'x'));
    }
    const Run check = host({"check-db", folder});
    QVERIFY2(check.lines.value(0).startsWith(reported), qPrintable(check.lines.join('|') + check.errors));
    // 2 means the check ran and found something, which keeps it apart from the 1 other refusals
    // end with.
    QCOMPARE(check.status, reported == "ok" ? 0 : 2);
}

void TestHost::setRoleNeverPrintsThePassword()
{
    // Has a space, single quotes and a non-ASCII letter, which must survive both the environment
    // and the statement. It must hold no double quote, as the statement below encloses it in them.
    const QString password = "senha com-espaço 'e' aspas";
    const QString folder = m_dir.filePath("role");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KELTA_ROLE_PASSWORD", password);
    // Only init-db is given the variable; the runs below start without it, so the password must
    // already be kept in the database.
    QCOMPARE(host({"init-db", folder, "--empty"}, environment).status, 0);
    const Run run = host({"sql", folder, "SET ROLE KELTA_USER IDENTIFIED BY \"" + password + "\""});
    QVERIFY2(run.status == 0, qPrintable(run.errors));
    // Looks for the first word only, so a password printed in part is caught too.
    QVERIFY(!run.lines.join('\n').contains("senha"));
    // A wrong password that is the start of the right one must be refused.
    QVERIFY(host({"sql", folder, "SET ROLE KELTA_USER IDENTIFIED BY senha"}).errors.contains("ORA-01979"));
}

// TestHost is declared in a .cpp file, so the code moc generates for it has to be included below
// for the class to link.
QTEST_MAIN(TestHost)
#include "tst_host.moc"
