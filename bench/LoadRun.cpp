/*
 * Sets many host processes competing for the same boxes and measures what they manage to store.
 * The constructor settles each terminal's role; run() then clears what an earlier run left, writes
 * the pools, drives the terminals, checks the database and clears up again. Terminals report in
 * lines of text, which are added up into the one LoadResult that the steps fill in turn. A role's
 * position in m_roles is also its terminal's position in Terminals, and the kind number indexes
 * both the names and the result's kinds, so these orders must stay in step.
 */
#include "LoadRun.h"

#include "BenchEngines.h"
#include "Terminals.h"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace {

// 20 hosts start, list and open their requisition on 2 cores.
constexpr int readyTimeoutMs = 300'000;
// After "stop" a terminal ends the store under way, which may wait for another's locks.
constexpr int graceMs = 30'000;
// The same callback looks at the pools' levels, so this is also how often a pool running low can
// be noticed.
constexpr int lockSampleMs = 250;

// The values index kindNames and LoadResult::kinds, and assignRoles() derives them as index % 3. A
// further kind means changing all of these, and the divisions by 3 there.
enum KindIndex { Scan, Pallet, Batch };
const QStringList kindNames{QStringLiteral("scan"), QStringLiteral("pallet"), QStringLiteral("batch")};

// A query that gives no row reads as 0, because value(0) of an empty list is a default value. The
// number passes through a double, which is exact up to 2^53.
qint64 firstValue(BareConnection &server, const QString &sql)
{
    return qint64(server.read(sql).values.value(0).value(0).toDouble());
}

// The ms of a line "OUTCOME KIND MS ...".
double msOf(const QString &line) { return line.section(u' ', 2, 2).toDouble(); }

// Listed in the order of KindIndex, since collect() picks an entry by role.kind. The counters not
// named here start at their zero defaults.
QList<StoreKind> storeKinds(int boxes)
{
    const QString count = QString::number(boxes);
    return {{.name = kindNames[Scan], .description = QStringLiteral("scan → item stored and painted")},
            {.name = kindNames[Pallet], .description = QStringLiteral("pallet of %1 boxes stored (Grava)").arg(count)},
            {.name = kindNames[Batch],
             .description = QStringLiteral("batch, the %1 lowest free boxes requisitioned (Requisitar)").arg(count)}};
}

} // namespace

// Members are initialised in the order the header declares them, so the server, size and options
// are set by the time assignRoles() reads them; keep m_roles declared after those. Unless
// oneRequisition is set, this already queries the database, and it throws when too few
// requisitions are open.
LoadRun::LoadRun(const ServerBench &server, const DatasetSize &size, const LoadOptions &options)
    : m_server(server),
      m_size(size),
      m_options(options),
      m_pools(LoadPools::forSeconds(options.seconds)),
      m_roles(assignRoles())
{
    // The folder is removed together with this object, so the LoadRun has to live as long as the
    // terminals need their files.
    if (!m_files.isValid())
        throw std::runtime_error("cannot make a temporary folder for the terminals' labels and pallets");
}

// Terminals take turns at the kinds of store; batches take turns at the two pools, each
// beside the other kind that wants its boxes.
QList<LoadRun::Role> LoadRun::assignRoles() const
{
    // Rounded up, because the scanning terminals are those at 0, 3, 6 and so on: of 20 terminals
    // 22 / 3 = 7 scan, and the other 13 each need a requisition.
    const int scanning = (m_options.terminals + 2) / 3;
    const QList<int> own = m_options.oneRequisition ? QList<int>() : openRequisitions(m_options.terminals - scanning);
    // How many positions leave the remainder `kind` when divided by 3. With 20 terminals that is
    // 22 / 3 = 7 for scans, 21 / 3 = 7 for pallets and 20 / 3 = 6 for batches.
    const auto members = [&](int kind) { return (m_options.terminals - kind + 2) / 3; };
    QList<Role> roles;
    for (int index = 0, next = 0; index < m_options.terminals; ++index) {
        const int kind = index % 3;
        if (kind == Scan) {
            roles.append({Scan, DataGenerator::scanRequisition(m_size), index / 3, members(Scan)});
            continue;
        }
        // `next` moves on only for terminals that do not scan, so it stays within the number of
        // requisitions asked for above.
        Role role{kind, own.isEmpty() ? DataGenerator::largeRequisition(m_size) : own[next++], index / 3,
                  members(kind)};
        // Of six batch terminals, members 0, 2 and 4 list the pallets' product in every chamber,
        // and 1, 3 and 5 the leftovers' product in one chamber. Pallet roles get these values too,
        // but nothing in a pallet store reads them.
        const bool onPallets = (index / 3) % 2 == 0;
        role.product = onPallets ? DataGenerator::batchProductCode : DataGenerator::leftoverProductCode;
        role.chamber = onPallets ? 0 : LoadPools::batchedChamber;
        roles.append(role);
    }
    return roles;
}

// Open requisitions like the newest one (its company, warehouse and movement type, which asks
// for no approval and no accounting), dated after the pools' boxes were produced, newest first.
QList<int> LoadRun::openRequisitions(int count) const
{
    // The join brings in the newest requisition's row to compare with, and that requisition may
    // itself be among the results. A count of 0, as with a single terminal, gives no rows and
    // passes the test below.
    const BareConnection::Rows rows = reader()->read(
        QStringLiteral("SELECT r.id_requisicao_produto FROM kelta_ven.requisicao_produto r"
                       " JOIN kelta_ven.requisicao_produto newest ON newest.id_requisicao_produto = %1"
                       " WHERE r.codigo_empresa = newest.codigo_empresa"
                       " AND r.codigo_almoxarifado = newest.codigo_almoxarifado"
                       " AND r.codigo_tipo_movimentacao = newest.codigo_tipo_movimentacao AND r.situacao = 'A'"
                       " AND r.data_movimento > current_date - %2 ORDER BY r.id_requisicao_produto DESC LIMIT %3")
            .arg(DataGenerator::largeRequisition(m_size))
            .arg(LoadPools::producedDaysAgo)
            .arg(count));
    // assignRoles() takes one entry per terminal without checking the list's end, so a short list
    // has to stop the run here.
    if (rows.values.size() < count)
        throw std::runtime_error("the generated data holds too few open requisitions for " + std::to_string(count)
                                 + " terminals storing pallets and batches");
    QList<int> requisitions;
    for (const QVariantList &row : rows.values)
        requisitions.append(row[0].toInt());
    return requisitions;
}

// Each label or pallet is wanted by two neighbouring terminals of the kind: item i by terminals
// i % n and (i + 1) % n. Neighbours go at about the same pace, so they come to the boxes they
// share at about the same moment, and no terminal trails behind all the others for ever.
QStringList LoadRun::sequenceOf(const Role &role) const
{
    // Batch terminals choose from the list on their screen, so their sequence stays empty.
    const QStringList all = role.kind == Scan ? m_pools.labels()
        : role.kind == Pallet                 ? m_pools.palletNumbers()
                                              : QStringList();
    QStringList mine;
    // With 7 members, member 2 gets items 1, 2, 8, 9, 15, 16 and so on, sharing 1 with member 1
    // and 2 with member 3. Item 6 goes to members 6 and 0, which closes the ring. A sole member
    // matches both tests but gets each item once.
    for (qsizetype i = 0; i < all.size(); ++i)
        if (i % role.members == role.member || (i + 1) % role.members == role.member)
            mine.append(all[i]);
    return mine;
}

// LoadTerminal reads these variables, so names and formats must match there. Chamber 0 is passed
// as an empty string, on which the terminal types no chamber.
QProcessEnvironment LoadRun::environmentOf(const Role &role, const QString &sequenceFile) const
{
    QProcessEnvironment environment = probedHostEnvironment(m_server, QStringLiteral("load"));
    const auto set = [&](const char *name, const QString &value) { environment.insert(QLatin1String(name), value); };
    set("KELTA_BENCH_KIND", kindNames[role.kind]);
    set("KELTA_BENCH_REQUISITION", QString::number(role.requisition));
    set("KELTA_BENCH_SEQUENCE_FILE", sequenceFile);
    set("KELTA_BENCH_PALLET_BOXES", QString::number(m_pools.palletBoxes));
    set("KELTA_BENCH_COST_OBJECT", QString::number(DataGenerator::costObject));
    set("KELTA_BENCH_PRODUCT", QString::number(role.product));
    set("KELTA_BENCH_CHAMBER", role.chamber == 0 ? QString() : QString::number(role.chamber));
    // A batch takes as many boxes as a pallet holds.
    set("KELTA_BENCH_BATCH_BOXES", QString::number(m_pools.palletBoxes));
    return environment;
}

// The caller owns the connection. In an expression such as reader()->read(...) it lasts until the
// end of that statement.
std::unique_ptr<BareConnection> LoadRun::reader() const { return m_server.bare(BareConnection::Access::Read); }

// Starts the terminals in the order of m_roles, which collect() relies on to find each one's role
// again.
void LoadRun::startTerminals(Terminals &terminals) const
{
    for (int index = 0; index < m_options.terminals; ++index) {
        // Padded to two digits, as in LOAD-01. The name serves as workstation and as file name, so
        // it has to differ between terminals.
        const QString name = QStringLiteral("LOAD-%1").arg(index + 1, 2, 10, QLatin1Char('0'));
        QFile sequence(m_files.filePath(name + QStringLiteral(".txt")));
        if (!sequence.open(QIODevice::WriteOnly) || sequence.write(sequenceOf(m_roles[index]).join(u'\n').toUtf8()) < 0)
            throw std::runtime_error("cannot write " + sequence.fileName().toStdString());
        terminals.start(name, m_server.hostArguments() + QStringList{QStringLiteral("--workstation"), name},
                        environmentOf(m_roles[index], sequence.fileName()));
    }
}

// Runs as one transaction, so items and pools go together, or not at all if the connection ends
// before COMMIT. The run's items are known by an id above the last generated one, the same bound
// compareItems() counts from.
void LoadRun::giveBack() const
{
    const auto server = m_server.bare(BareConnection::Access::Write);
    server->execute(QStringLiteral("BEGIN"));
    for (const QString &statement :
         BareStatements::releaseBoxes(DataGenerator::lastGeneratedItem(m_size)) + LoadPools::remove())
        server->execute(statement);
    server->execute(QStringLiteral("COMMIT"));
}

void LoadRun::writePools() const
{
    const auto server = m_server.bare(BareConnection::Access::Write);
    for (const QString &statement : m_pools.create())
        server->execute(statement);
}

// The server's counter adds up over its whole life, not over this run, so run() reads it before
// and after and keeps the difference.
qint64 LoadRun::deadlocks() const
{
    return firstValue(*reader(),
                      QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()"));
}

// clock_timestamp() is the actual time, where now() would stand still within a transaction.
// PostgreSQL can leave waitstart null for a moment after a wait begins, hence the filter. With
// nobody waiting the result is 0, and a wait that begins and ends between two samples goes unseen.
double LoadRun::longestLockWaitMs(BareConnection &observer)
{
    return observer
        .read(QStringLiteral("SELECT coalesce(max(extract(epoch FROM clock_timestamp() - waitstart)), 0) * 1000"
                             " FROM pg_locks WHERE NOT granted AND waitstart IS NOT NULL"))
        .values.value(0)
        .value(0)
        .toDouble();
}

// Returns the reason to stop, or an empty string while the pools suffice. With pallets of 40 boxes
// and 20 terminals the limit is 800: 799 free boxes end the run, 800 do not.
QString LoadRun::poolRunningLow(BareConnection &observer) const
{
    // Every terminal may still take a batch's or a pallet's boxes.
    const qint64 low = qint64(m_pools.palletBoxes) * m_options.terminals;
    // The query's columns have to come in the order of the names below. A missing row reads as 0
    // free boxes and so ends the run.
    const QVariantList free = observer.read(LoadPools::freeBoxes()).values.value(0);
    const QStringList pools{QStringLiteral("leftovers"), QStringLiteral("leftovers in the batches' chamber"),
                            QStringLiteral("pallets' boxes")};
    for (int pool = 0; pool < pools.size(); ++pool)
        if (qint64(free.value(pool).toDouble()) < low)
            return QStringLiteral("the %1 ran low (%2 free)").arg(pools[pool]).arg(qint64(free.value(pool).toDouble()));
    return {};
}

LoadResult LoadRun::run()
{
    LoadResult result;
    result.options = m_options;
    result.dataset = m_size.describe();
    result.leftoverBoxes = m_pools.leftoverBoxes;
    result.palletBoxes = m_pools.pallets * m_pools.palletBoxes;
    result.kinds = storeKinds(m_pools.palletBoxes);
    // A run cut short may have left its items and pools behind.
    giveBack();
    writePools();
    // Taken after the pools are written, so that deadlocks during the preparation do not count
    // against the terminals.
    const qint64 deadlocksBefore = deadlocks();
    try {
        // On a failure the boxes go back before the exception travels on. By then drive()'s
        // Terminals object has already been destroyed.
        drive(result);
    } catch (...) {
        giveBack();
        throw;
    }
    result.checks.deadlocks = deadlocks() - deadlocksBefore;
    // Has to come before giveBack(), which deletes the very items that check() counts.
    check(result);
    giveBack();
    return result;
}

void LoadRun::drive(LoadResult &result) const
{
    Terminals terminals(hostProgram());
    startTerminals(terminals);
    std::cerr << "Starting " << m_options.terminals << " terminals...\n";
    terminals.awaitReady(readyTimeoutMs);
    std::cerr << "Storing for " << m_options.seconds << " s...\n";
    const auto observer = reader();
    // The callback keeps the longest wait of all samples and returns true to end the run early.
    // endedEarly is written anew at each sample, and stays empty as long as no pool is low.
    terminals.run(m_options.seconds * 1000, graceMs, lockSampleMs, [&] {
        result.checks.longestLockWaitMs = std::max(result.checks.longestLockWaitMs, longestLockWaitMs(*observer));
        result.endedEarly = poolRunningLow(*observer);
        return !result.endedEarly.isEmpty();
    });
    result.ranMs = terminals.ranMs();
    // A negative stoppedMs() means no stop was sent, so the whole run is the window. This must be
    // set before collect(), which compares each line's time with it.
    result.windowMs = terminals.stoppedMs() >= 0 ? terminals.stoppedMs() : terminals.ranMs();
    collect(terminals, result);
    // Looks at the hung terminals and their sessions while they still exist, so it has to come
    // before killRunning().
    noteEnds(terminals, result.checks);
    if (result.checks.hung.isEmpty())
        return;
    // The query below ends every other session in this database, the observer's among them, so
    // `observer` must not be used after it.
    terminals.killRunning();
    // A session waiting for a lock does not notice its terminal has gone.
    reader()->read(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                  " WHERE datname = current_database() AND pid <> pg_backend_pid()"));
}

namespace {

// One terminal's lines added up into the run's result.
class Tally
{
public:
    Tally(LoadResult &result, StoreKind &kind, TerminalSummary &terminal)
        : m_result(result),
          m_kind(kind),
          m_terminal(terminal)
    {}

    // A line such as "stored pallet 850 40" splits at spaces into outcome, kind, milliseconds and
    // boxes. "ready" and "done" match no branch and count nowhere.
    void add(const Terminals::Line &line)
    {
        const QString outcome = line.text.section(u' ', 0, 0);
        // Decides only whether the line counts for the rates; times, boxes and errors are kept for
        // late lines too.
        const bool inTime = line.atMs <= m_result.windowMs;
        if (outcome == QLatin1String("stored"))
            stored(line.text, inTime);
        else if (outcome == QLatin1String("lost"))
            lost(line.text, inTime);
        else if (outcome == QLatin1String("refused"))
            refused(line.text, inTime);
        else if (outcome == QLatin1String("also"))
            ++(m_lastLost ? m_result.afterLostRace : m_result.errors)[errorText(line.text, 2)];
        else if (outcome == QLatin1String("message"))
            ++m_result.errors[errorText(line.text, 2)];
        else if (outcome == QLatin1String("exhausted"))
            ++m_kind.exhausted;
        // A further message belongs to the attempt before it.
        if (outcome != QLatin1String("also"))
            m_lastLost = outcome == QLatin1String("lost");
    }

private:
    // "stored KIND MS BOXES"
    void stored(const QString &line, bool inTime)
    {
        const qint64 boxes = line.section(u' ', 3, 3).toLongLong();
        m_kind.storedMs.append(msOf(line));
        m_kind.boxes += boxes;
        m_kind.storedInTime += inTime ? 1 : 0;
        m_kind.attemptsInTime += inTime ? 1 : 0;
        // Late stores count here as well, since their items are in the database and compareItems()
        // sets the two against each other.
        m_result.boxesStored[m_terminal.requisition] += boxes;
        ++m_terminal.stored;
    }

    // "lost KIND MS"
    void lost(const QString &line, bool inTime)
    {
        // A lost race is an attempt but no error: it is what competing for a box is expected to
        // bring.
        m_kind.lostMs.append(msOf(line));
        m_kind.attemptsInTime += inTime ? 1 : 0;
        ++m_terminal.lost;
    }

    // "refused KIND MS TEXT"
    void refused(const QString &line, bool inTime)
    {
        ++m_kind.refused;
        m_kind.attemptsInTime += inTime ? 1 : 0;
        ++m_terminal.refused;
        // The text starts at word 3, after the milliseconds; "also" and "message" lines carry no
        // time, so theirs starts at word 2.
        ++m_result.errors[errorText(line, 3)];
    }

    // "KIND: TEXT", the text from word `from` of the line on.
    QString errorText(const QString &line, int from) const
    {
        // Equal texts of one kind share a key, so the map counts how often each showed.
        return m_kind.name + QStringLiteral(": ") + line.section(u' ', from);
    }

    LoadResult &m_result;
    StoreKind &m_kind;
    TerminalSummary &m_terminal;
    // Whether this terminal's latest attempt was lost. It would mix up the terminals if one Tally
    // served several.
    bool m_lastLost = false;
};

} // namespace

void LoadRun::collect(const Terminals &terminals, LoadResult &result) const
{
    for (std::size_t index = 0; index < terminals.terminals().size(); ++index) {
        const Terminals::Terminal &terminal = terminals.terminals()[index];
        // Relies on Terminals keeping its terminals in the order they were started.
        const Role &role = m_roles[int(index)];
        StoreKind &kind = result.kinds[role.kind];
        ++kind.terminals;
        TerminalSummary summary{terminal.name, kind.name, role.requisition};
        Tally tally(result, kind, summary);
        for (const Terminals::Line &line : terminal.lines)
            tally.add(line);
        // Appended only after all lines are added, because the list takes a copy of the summary.
        result.terminals.append(summary);
    }
}

namespace {

// Empty for a terminal that has not said anything, which endedAsTold() then counts as a bad end.
QString lastLine(const Terminals::Terminal &terminal)
{
    return terminal.lines.isEmpty() ? QString() : terminal.lines.last().text;
}

// Told to stop, or out of boxes, a terminal says so last and ends with status 0.
bool endedAsTold(const Terminals::Terminal &terminal)
{
    const QString last = lastLine(terminal);
    return terminal.endedWell && (last == QLatin1String("done") || last.startsWith(QLatin1String("exhausted ")));
}

} // namespace

void LoadRun::noteEnds(const Terminals &terminals, LoadChecks &checks) const
{
    for (const Terminals::Terminal &terminal : terminals.terminals()) {
        // A terminal still running is hung whatever it said last; only ended ones are judged by
        // their last line and status.
        if (!terminal.ended)
            checks.hung.append(terminal.name + QStringLiteral(": ") + lastLine(terminal));
        else if (!endedAsTold(terminal))
            checks.failed.append(terminal.name + QStringLiteral(": ") + lastLine(terminal) + QStringLiteral(" | ")
                                 + terminal.errors.simplified().right(1000));
    }
    if (checks.hung.isEmpty())
        return;
    // Leaving out only 'idle' keeps sessions that are idle in a transaction, which may hold the
    // locks others wait for.
    const BareConnection::Rows sessions = reader()->read(QStringLiteral(
        "SELECT pid, state, wait_event_type, wait_event, clock_timestamp() - xact_start, left(query, 300)"
        " FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()"
        " AND state <> 'idle'"));
    for (const QVariantList &session : sessions.values) {
        QStringList columns;
        for (const QVariant &value : session)
            columns.append(value.toString());
        checks.busySessions.append(columns.join(QStringLiteral(" | ")));
    }
}

void LoadRun::check(LoadResult &result) const
{
    LoadChecks &checks = result.checks;
    runCheckDb(checks);
    const auto server = reader();
    // Counts boxes, not items, and over the whole table: a box on three items adds 1.
    checks.boxesOnTwoItems = firstValue(
        *server,
        QStringLiteral("SELECT count(*) FROM (SELECT id_lote_entrada FROM kelta_ven.requisicao_produto_item"
                       " WHERE id_lote_entrada IS NOT NULL GROUP BY id_lote_entrada HAVING count(*) > 1) t"));
    compareItems(result);
    const BareConnection::Rows free = server->read(LoadPools::freeBoxes());
    // Columns 0 and 2 are the leftovers and the pallets' boxes; column 1 is the share of the
    // leftovers in the batches' chamber.
    checks.leftoversFree = qint64(free.values.value(0).value(0).toDouble());
    checks.palletBoxesFree = qint64(free.values.value(0).value(2).toDouble());
}

// Every box a terminal saw stored is an item of its requisition, and no other item was written.
void LoadRun::compareItems(LoadResult &result) const
{
    const BareConnection::Rows items =
        reader()->read(QStringLiteral("SELECT id_requisicao_produto, count(*) FROM kelta_ven.requisicao_produto_item"
                                      " WHERE id_requisicao_produto_item > %1 GROUP BY id_requisicao_produto")
                           .arg(DataGenerator::lastGeneratedItem(m_size)));
    QMap<int, qint64> written;
    for (const QVariantList &requisition : items.values)
        written[requisition[0].toInt()] = qint64(requisition[1].toDouble());
    // Takes the requisitions of both sides, so that one known to only one of them is compared too;
    // value() gives 0 for the side that lacks it.
    QList<int> requisitions = written.keys() + result.boxesStored.keys();
    std::sort(requisitions.begin(), requisitions.end());
    // A requisition on both sides is listed twice and would be added to itemsWritten twice.
    // Written {7: 10} and seen {7: 10, 9: 40} give 7, 7, 9, then 7, 9, and 9 is reported as 40
    // seen against 0 held.
    requisitions.erase(std::unique(requisitions.begin(), requisitions.end()), requisitions.end());
    for (int requisition : requisitions) {
        result.checks.itemsWritten += written.value(requisition);
        if (written.value(requisition) != result.boxesStored.value(requisition))
            result.checks.itemsDiffering.append(
                QStringLiteral("requisition %1: the terminals saw %2 boxes stored, it holds %3 new items")
                    .arg(requisition)
                    .arg(result.boxesStored.value(requisition))
                    .arg(written.value(requisition)));
    }
}

void LoadRun::runCheckDb(LoadChecks &checks) const
{
    QProcess checker;
    checker.setProcessEnvironment(m_server.environment());
    checker.start(hostProgram(), m_server.commandArguments(QStringLiteral("check-db")));
    // Waits up to ten minutes. waitForFinished() also returns false when the program could not be
    // started, so that ends here too.
    if (!checker.waitForFinished(600'000))
        throw std::runtime_error("kelta-host check-db did not finish");
    // A crash gives -1, the value the field also has before the check, and so stays apart from an
    // ordinary exit code.
    checks.checkDbStatus = checker.exitStatus() == QProcess::NormalExit ? checker.exitCode() : -1;
    checks.checkDb = QString::fromUtf8(checker.readAllStandardOutput() + checker.readAllStandardError())
                         .split(u'\n', Qt::SkipEmptyParts);
}
