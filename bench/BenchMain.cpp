// kelta-bench: times the module's actions on a large database beside the same statements
// run bare on the same data, in one run, on the embedded engine and on PostgreSQL.
//
//   kelta-bench FOLDER [--small] [--runs N] [--engine embedded|postgres|both] [--out FILE.json]
//   kelta-bench FOLDER --load [--seconds S] [--terminals N] [--one-requisition] [--small] [--out FILE.json]
//
// Generates the embedded database in FOLDER first when it is not there (seeded: the same rows
// each time, dates counted back from today), and for PostgreSQL a server cluster in FOLDER-pg
// holding the same rows. Prints a table of medians and ratios per engine and writes every
// sample to FILE.json (default: FOLDER.json).
//
// With --load it runs the load instead (LoadRun.h): N terminals (20) at once on the server,
// storing for S seconds (60) on boxes they compete for, pallets and batches each into a
// requisition of its own (--one-requisition: all into one); it prints the stores per second
// and the times per kind of store and the checks of the stock after it, writes every sample
// to FILE.json (default: FOLDER-load.json), and exits with status 2 when a check fails.

#include "platform/db/DayNumber.h"

#include "BareStatements.h"
#include "BenchEngines.h"
#include "DataGenerator.h"
#include "LoadRun.h"
#include "Timings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <iostream>
#include <vector>

namespace {

// The engines the actions run on (--engine both), in the order of their tables.
const QStringList allEngines{QStringLiteral("embedded"), QStringLiteral("postgres")};

struct Options
{
    QString folder;
    bool small = false;
    int runs = 5;
    QStringList engines = allEngines;
    QString out;
    bool load = false;
    LoadOptions loadOptions;
};

const char *usage =
    "usage: kelta-bench FOLDER [--small] [--runs N] [--engine embedded|postgres|both] [--out FILE.json]\n"
    "       kelta-bench FOLDER --load [--seconds S] [--terminals N] [--one-requisition] [--small] [--out FILE.json]";

int positive(const QString &number)
{
    const int value = number.toInt();
    if (value <= 0)
        throw std::invalid_argument(usage);
    return value;
}

QStringList engines(const QString &option)
{
    if (option == QLatin1String("both"))
        return allEngines;
    if (!allEngines.contains(option))
        throw std::invalid_argument(usage);
    return {option};
}

Options parse(QStringList arguments)
{
    Options options;
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        if (argument == QLatin1String("--small"))
            options.small = true;
        else if (argument == QLatin1String("--runs") && !arguments.isEmpty())
            options.runs = std::max(1, arguments.takeFirst().toInt());
        else if (argument == QLatin1String("--engine") && !arguments.isEmpty())
            options.engines = engines(arguments.takeFirst());
        else if (argument == QLatin1String("--out") && !arguments.isEmpty())
            options.out = arguments.takeFirst();
        else if (argument == QLatin1String("--load"))
            options.load = true;
        else if (argument == QLatin1String("--seconds") && !arguments.isEmpty())
            options.loadOptions.seconds = positive(arguments.takeFirst());
        else if (argument == QLatin1String("--terminals") && !arguments.isEmpty())
            options.loadOptions.terminals = positive(arguments.takeFirst());
        else if (argument == QLatin1String("--one-requisition"))
            options.loadOptions.oneRequisition = true;
        else if (!argument.startsWith(u'-') && options.folder.isEmpty())
            options.folder = QFileInfo(argument).absoluteFilePath();
        else
            throw std::invalid_argument(usage);
    }
    if (options.folder.isEmpty())
        throw std::invalid_argument(usage);
    if (options.out.isEmpty())
        options.out = options.folder + (options.load ? QStringLiteral("-load.json") : QStringLiteral(".json"));
    return options;
}

class Bench
{
public:
    Bench(const Options &options, const DatasetSize &size, const BenchEngine &engine)
        : m_options(options),
          m_size(size),
          m_engine(engine),
          m_today(DayNumber::fromDate(QDate::currentDate()))
    {}

    QList<ActionResult> runAll()
    {
        QList<ActionResult> results;
        results.append(startToList(QStringLiteral("host start → list painted, 60 days"), QStringLiteral("list"), 60,
                                   m_engine.goal(Goal{2, 0})));
        results.append(startToList(QStringLiteral("host start → list painted, 2 years"), QStringLiteral("list-all"), 0,
                                   m_engine.goal(Goal{})));
        results.append(reload());
        results.append(printList());
        results.append(detail());
        // A run cut short may have left the free boxes requisitioned.
        releaseBoxes();
        results.append(pallet());
        results.append(batch());
        results.append(scan());
        results.append(report());
        results.append(pointQuery());
        return results;
    }

    QList<QPair<QString, double>> figures() const { return m_figures; }

    // The 60-day list against the two-year one, once both have run.
    MemoryResult memory() const
    {
        MemoryResult memory;
        memory.shortRows = figure(QStringLiteral("list rows"));
        memory.shortDataBytes = figure(QStringLiteral("list data bytes"));
        memory.shortResidentKb = figure(QStringLiteral("list resident kB"));
        memory.longRows = figure(QStringLiteral("list-all rows"));
        memory.longDataBytes = figure(QStringLiteral("list-all data bytes"));
        memory.longResidentKb = figure(QStringLiteral("list-all resident kB"));
        return memory;
    }

private:
    double figure(const QString &name) const
    {
        for (const auto &[figureName, value] : m_figures)
            if (figureName == name)
                return value;
        return 0;
    }

    ActionResult startToList(const QString &name, const QString &action, int days, Goal goal)
    {
        ActionResult result{name, m_engine.clientKind(), {}, {}, goal};
        QList<double> resident;
        const QString list = BareStatements::list(1, m_today, days, m_engine.dates());
        takeInTurn(
            result,
            [&] {
                const ProcessTiming timing = runHost(action);
                resident.append(timing.values(QStringLiteral("rss_kb")).value(0));
                return timing.ms;
            },
            [&] { return m_engine.timeClient(list); });
        const BareConnection::Result rows = m_engine.bare()->run(list);
        m_figures.append({action + QStringLiteral(" rows"), double(rows.rows)});
        m_figures.append({action + QStringLiteral(" data bytes"), double(rows.bytes)});
        m_figures.append({action + QStringLiteral(" resident kB"), median(resident)});
        return result;
    }

    ActionResult reload()
    {
        // The grid paints once every row is read: the time to the paint is the whole reload's.
        ActionResult result{QStringLiteral("list reload, 2 years (Localiza)"),
                            m_engine.bareKind(),
                            {},
                            {},
                            m_engine.goal(Goal{1.5, 200})};
        QProcessEnvironment environment = probeEnvironment(QStringLiteral("reload"));
        environment.insert(QStringLiteral("KELTA_BENCH_REPEAT"), QString::number(m_options.runs + 1));
        result.module = timeProcess(hostProgram(), hostArguments(), environment, QStringLiteral("reload"))
                            .values(QStringLiteral("reload"));
        result.module.removeFirst();
        const auto engine = m_engine.bare();
        const QString list = BareStatements::list(1, m_today, 0, m_engine.dates());
        result.bare = timeRuns(m_options.runs, [&] { engine->run(list); });
        return result;
    }

    // The list's Imprime on the two-year list: every listed number handed to the report, beside
    // the engine reading the list and writing the same numbers in one statement.
    ActionResult printList()
    {
        ActionResult result{QStringLiteral("list print, 2 years: numbers stored, options shown (Imprime)"),
                            m_engine.bareKind(),
                            {},
                            {},
                            m_engine.goal(Goal{0, 1000})};
        const QStringList store = BareStatements::listedNumbers(BareStatements::list(1, m_today, 0, m_engine.dates()));
        takeInTurn(
            result,
            [&] {
                return timeProcess(hostProgram(), hostArguments(), probeEnvironment(QStringLiteral("print")),
                                   QStringLiteral("print"))
                    .values(QStringLiteral("print"))
                    .value(0);
            },
            [&] {
                const auto writer = m_engine.bare(BareConnection::Access::Write);
                QElapsedTimer clock;
                clock.start();
                for (const QString &statement : store)
                    writer->execute(statement);
                return clock.nsecsElapsed() / 1e6;
            });
        return result;
    }

    ActionResult detail()
    {
        const int requisition = DataGenerator::largeRequisition(m_size);
        ActionResult result{QStringLiteral("detail open, %1 items").arg(m_size.largeRequisitionItems),
                            m_engine.bareKind(),
                            {},
                            {},
                            m_engine.goal(Goal{3, 0})};
        QProcessEnvironment environment = probeEnvironment(QStringLiteral("detail"));
        environment.insert(QStringLiteral("KELTA_BENCH_REQUISITION"), QString::number(requisition));
        const QStringList statements = BareStatements::detail(requisition);
        takeInTurn(
            result,
            [&] {
                return timeProcess(hostProgram(), hostArguments(), environment, QStringLiteral("detail"))
                    .values(QStringLiteral("detail"))
                    .value(0);
            },
            [&] { return firstRun({}, statements); });
        return result;
    }

    void takeInTurn(ActionResult &result, const std::function<double()> &module, const std::function<double()> &bare)
    {
        const QList<QList<double>> samples = sampleInTurn(m_options.runs, {module, bare});
        result.module = samples[0];
        result.bare = samples[1];
    }

    // The bare side of statements the host runs once, after opening the detail.
    double firstRunAfterDetail(const QStringList &timed) const
    {
        return firstRun(BareStatements::detail(DataGenerator::largeRequisition(m_size)), timed);
    }

    // The bare side of statements the host runs once in its process: a connection of its own,
    // on which what the host has run before runs first, untimed. Pages and plans the host has
    // not needed yet come from the files and the catalog, not from the caches of a run before.
    double firstRun(const QStringList &before, const QStringList &timed) const
    {
        const auto engine = m_engine.bare();
        for (const QString &statement : before)
            engine->run(statement);
        QElapsedTimer clock;
        clock.start();
        for (const QString &statement : timed)
            engine->run(statement);
        return clock.nsecsElapsed() / 1e6;
    }

    // The hosts' timings of an action, and beside them the samples of each of its bare sides.
    struct RunsInTurn
    {
        QList<ProcessTiming> module;
        QList<QList<double>> bare;
    };

    // The module's side of an action: one host per run, timed to the probe's `last` line, the
    // boxes given back after each. After each host, one sample of each of `bareSides`, in turn
    // with it. The warm-ups are left out.
    RunsInTurn runsOnRequisition(const QString &action, const QString &last,
                                 const QList<std::function<double()>> &bareSides)
    {
        return runsOn(DataGenerator::largeRequisition(m_size), action, last, bareSides);
    }

    RunsInTurn runsOn(int requisition, const QString &action, const QString &last,
                      const QList<std::function<double()>> &bareSides)
    {
        QProcessEnvironment environment = probeEnvironment(action);
        environment.insert(QStringLiteral("KELTA_BENCH_REQUISITION"), QString::number(requisition));
        environment.insert(QStringLiteral("KELTA_BENCH_LABELS"), DataGenerator::scanLabels(m_size).join(u','));
        environment.insert(QStringLiteral("KELTA_BENCH_PDF"), reportFile());
        environment.insert(QStringLiteral("KELTA_BENCH_PALLET"), QString::number(DataGenerator::benchPallet));
        environment.insert(QStringLiteral("KELTA_BENCH_PRODUCT"), QString::number(DataGenerator::batchProductCode));
        environment.insert(QStringLiteral("KELTA_BENCH_COST_OBJECT"), QString::number(DataGenerator::costObject));
        RunsInTurn runs;
        const std::function<double()> hostRun = [&] {
            runs.module.append(timeProcess(hostProgram(), hostArguments(), environment, last));
            releaseBoxes();
            return runs.module.last().ms;
        };
        runs.bare = sampleInTurn(m_options.runs, QList{hostRun} + bareSides).mid(1);
        runs.module.removeFirst();
        return runs;
    }

    static QList<double> valuesOf(const QList<ProcessTiming> &timings, const QString &name)
    {
        QList<double> values;
        for (const ProcessTiming &timing : timings)
            values.append(timing.values(name).value(0));
        return values;
    }

    // Every run requisitions the same free boxes: they are given back, untimed, after each.
    void releaseBoxes()
    {
        const auto engine = m_engine.bare(BareConnection::Access::Write);
        engine->execute(QStringLiteral("BEGIN"));
        for (const QString &statement : BareStatements::releaseBoxes(DataGenerator::lastGeneratedItem(m_size)))
            engine->execute(statement);
        engine->execute(QStringLiteral("COMMIT"));
    }

    // Stores `boxes` into `requisition`, then reads its items again, as the window shows them
    // again after storing.
    static void storeAndShow(BareConnection &engine, const BareConnection::Rows &boxes, int requisition)
    {
        engine.storeItems(boxes, requisition);
        engine.run(BareStatements::items(requisition));
    }

    // The bare side of storing boxes: the time `store` takes, the boxes given back after.
    double bareStore(const std::function<void()> &store)
    {
        QElapsedTimer clock;
        clock.start();
        store();
        const double ms = clock.nsecsElapsed() / 1e6;
        releaseBoxes();
        return ms;
    }

    ActionResult pallet()
    {
        ActionResult result{QStringLiteral("pallet of %1 boxes stored (Grava)").arg(m_size.palletBoxes),
                            m_engine.bareKind(),
                            {},
                            {},
                            m_engine.goal(Goal{3, 0})};
        const int requisition = DataGenerator::largeRequisition(m_size);
        const auto writer = m_engine.bare(BareConnection::Access::Write);
        const RunsInTurn runs = runsOnRequisition(
            QStringLiteral("pallet"), QStringLiteral("pallet"), {[&] {
                return bareStore([&] {
                    storeAndShow(*writer, writer->read(BareStatements::palletBoxes(DataGenerator::benchPallet)),
                                 requisition);
                });
            }});
        result.module = valuesOf(runs.module, QStringLiteral("pallet"));
        result.bare = runs.bare[0];
        return result;
    }

    // The batch window's listing and storing, timed in the same runs.
    QList<ActionResult> batch()
    {
        ActionResult list{QStringLiteral("batch, %1 free boxes listed (F9)").arg(m_size.batchBoxes),
                          m_engine.bareKind(),
                          {},
                          {},
                          m_engine.goal(Goal{0, 200})};
        ActionResult store{QStringLiteral("batch, %1 boxes requisitioned (Requisitar)").arg(m_size.batchBoxes),
                           m_engine.bareKind(),
                           {},
                           {},
                           m_engine.goal(Goal{3, 0})};
        const QString listing =
            BareStatements::freeBoxes(DataGenerator::batchProductCode, DataGenerator::benchWarehouse);
        // The window stores the rows it has listed: the listing is not part of the time.
        const BareConnection::Rows boxes = m_engine.bare()->read(listing);
        const int requisition = DataGenerator::largeRequisition(m_size);
        const auto writer = m_engine.bare(BareConnection::Access::Write);
        const RunsInTurn runs =
            runsOnRequisition(QStringLiteral("batch"), QStringLiteral("batch-store"),
                              {[&] { return firstRunAfterDetail({listing}); },
                               [&] { return bareStore([&] { storeAndShow(*writer, boxes, requisition); }); }});
        list.module = valuesOf(runs.module, QStringLiteral("batch-list"));
        store.module = valuesOf(runs.module, QStringLiteral("batch-store"));
        list.bare = runs.bare[0];
        store.bare = runs.bare[1];
        return {list, store};
    }

    // Each label read is a sample: from its Enter to the item painted in the grid.
    ActionResult scan()
    {
        ActionResult result{
            QStringLiteral("scan → item stored and painted (%1 items)").arg(m_size.largeRequisitionItems),
            m_engine.bareKind(),
            {},
            {},
            m_engine.goal(Goal{0, 100})};
        const QStringList labels = DataGenerator::scanLabels(m_size);
        const int requisition = DataGenerator::scanRequisition(m_size);
        const auto writer = m_engine.bare(BareConnection::Access::Write);
        const RunsInTurn runs = runsOn(
            requisition, QStringLiteral("scan"), QStringLiteral("scan"), {[&] {
                const double everyLabel = bareStore([&] {
                    for (const QString &label : labels)
                        storeAndShow(*writer, writer->read(BareStatements::scannedBox(label.mid(4, 10).toLongLong())),
                                     requisition);
                });
                return everyLabel / labels.size();
            }});
        for (const ProcessTiming &run : runs.module)
            result.module.append(run.values(QStringLiteral("scan")));
        result.bare = runs.bare[0];
        return result;
    }

    QString reportFile() const { return m_options.folder + QStringLiteral("-report.pdf"); }

    // The report of the 1,000-item requisition: previewed, then saved as PDF, in the same runs.
    QList<ActionResult> report()
    {
        const QString items = QString::number(m_size.largeRequisitionItems);
        ActionResult preview{QStringLiteral("report of %1 items, first page previewed").arg(items),
                             m_engine.bareKind(),
                             {},
                             {},
                             m_engine.goal(Goal{0, 200})};
        ActionResult pdf{QStringLiteral("report of %1 items saved as PDF").arg(items),
                         m_engine.bareKind(),
                         {},
                         {},
                         m_engine.goal(Goal{0, 1000})};
        const QString statement = BareStatements::report(DataGenerator::largeRequisition(m_size), 1);
        const RunsInTurn runs = runsOnRequisition(QStringLiteral("report"), QStringLiteral("report-pdf"),
                                                  {[&] { return firstRunAfterDetail({statement}); }});
        QFile::remove(reportFile());
        preview.module = valuesOf(runs.module, QStringLiteral("report-preview"));
        pdf.module = valuesOf(runs.module, QStringLiteral("report-pdf"));
        preview.bare = runs.bare[0];
        pdf.bare = preview.bare;
        return {preview, pdf};
    }

    ActionResult pointQuery()
    {
        const int requisition = DataGenerator::largeRequisition(m_size);
        ActionResult result{
            QStringLiteral("`kelta-host sql` point query"), m_engine.clientKind(), {}, {}, m_engine.goal(Goal{1.5, 0})};
        takeInTurn(
            result,
            [&] {
                return timeProcess(hostProgram(),
                                   m_engine.sqlArguments()
                                       + QStringList{BareStatements::pointQueryOracle(),
                                                     QStringLiteral("id=%1").arg(requisition)},
                                   m_engine.environment())
                    .ms;
            },
            [&] { return m_engine.timeClient(BareStatements::pointQuery(requisition)); });
        return result;
    }

    QStringList hostArguments() const { return m_engine.hostArguments(); }

    QProcessEnvironment probeEnvironment(const QString &action) const
    {
        return probedHostEnvironment(m_engine, action);
    }

    ProcessTiming runHost(const QString &action)
    {
        return timeProcess(hostProgram(), hostArguments(), probeEnvironment(action), QStringLiteral("painted"));
    }

    Options m_options;
    DatasetSize m_size;
    const BenchEngine &m_engine;
    double m_today;
    QList<QPair<QString, double>> m_figures;
};

} // namespace

namespace {

std::unique_ptr<BenchEngine> makeEngine(const QString &name, const Options &options)
{
    if (name == QLatin1String("embedded"))
        return std::make_unique<EmbeddedBench>(options.folder);
    return std::make_unique<ServerBench>(options.folder, hostProgram());
}

void write(const QString &file, const QByteArray &json)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(json) < 0)
        throw std::runtime_error("cannot write " + file.toStdString());
    std::cout << "Samples: " << file.toStdString() << '\n';
}

// The load on the server: whether every fact it checks holds.
bool runLoad(const Options &options, const DatasetSize &size)
{
    const ServerBench server(options.folder, hostProgram());
    const LoadResult result = LoadRun(server, size, options.loadOptions).run();
    std::cout << "Dataset: " << size.describe().toStdString() << "\n\n" << loadReport(result).toStdString() << '\n';
    write(options.out, loadJson(result));
    return result.holds();
}

void print(const EngineResults &engine)
{
    std::cout << "## " << engine.title.toStdString() << "\n\n"
              << resultTable(engine.actions).toStdString() << '\n'
              << memoryTable(engine.memory).toStdString() << '\n';
    for (const auto &[name, value] : engine.figures)
        std::cout << name.toStdString() << ": " << qlonglong(value) << '\n';
    std::cout << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    try {
        const Options options = parse(application.arguments().mid(1));
        const DatasetSize size = options.small ? DatasetSize::small() : DatasetSize{};
        if (!QFileInfo::exists(options.folder)) {
            std::cerr << "Generating " << size.describe().toStdString() << " in " << options.folder.toStdString()
                      << '\n';
            DataGenerator::generate(options.folder, size, QDate::currentDate());
        }
        if (options.load)
            return runLoad(options, size) ? 0 : 2;
        // Every engine is ready (a server started, its rows loaded) before any is timed: one that
        // cannot be fails at once.
        std::vector<std::unique_ptr<BenchEngine>> engines;
        for (const QString &name : options.engines)
            engines.push_back(makeEngine(name, options));
        QList<EngineResults> results;
        for (const std::unique_ptr<BenchEngine> &engine : engines) {
            std::cerr << "Timing " << options.runs << " runs of each action on " << engine->title().toStdString()
                      << " (after one warm-up)...\n";
            Bench bench(options, size, *engine);
            results.append({engine->name(), engine->title(), bench.runAll(), bench.memory(), bench.figures()});
        }
        std::cout << "Dataset: " << size.describe().toStdString() << "\n\n";
        for (const EngineResults &engine : results)
            print(engine);
        if (results.size() > 1)
            std::cout << "## Side by side\n\n" << comparisonTable(results).toStdString() << '\n';
        write(options.out, resultJson(results, size.describe()));
        return 0;
    } catch (const std::exception &error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
