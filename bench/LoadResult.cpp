/*
 * Turns the figures of a load run into a Markdown report and a JSON document, and gives the
 * verdict on whether the run's facts hold. Both outputs read one LoadResult without changing it,
 * so its samples, counts and checks have to be filled in before either is asked for. The report
 * goes from per-kind rows to a row for all kinds, then the checks, then lists that appear only
 * when they have something to say. Both outputs take their rates from rateSeconds() and their
 * verdict from holds(), so they cannot disagree on either.
 */
#include "LoadResult.h"

#include "Timings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

// Sums the boxes over the requisitions stored into. The sum is for display beside the items
// written; the verdict rests on itemsDiffering, because equal totals can hide two opposite
// differences: 5 seen and 4 held in one requisition, 5 seen and 6 held in another, give 10 on both
// sides.
qint64 LoadResult::totalBoxesStored() const
{
    qint64 total = 0;
    for (qint64 boxes : boxesStored)
        total += boxes;
    return total;
}

// Strict on purpose of the run's facts: a single deadlock, unexpected message, hung terminal or
// box on two items makes it false. Lost races, refusals, failed terminals and the longest lock
// wait are reported but do not enter here, so a change to this condition changes the last line of
// the report and "holds" in the JSON alike.
bool LoadResult::holds() const
{
    return checks.checkDbStatus == 0 && checks.boxesOnTwoItems == 0 && checks.itemsDiffering.isEmpty()
        && errors.isEmpty() && checks.deadlocks == 0 && checks.hung.isEmpty();
}

namespace {

QString yesNo(bool holds) { return holds ? QStringLiteral("yes") : QStringLiteral("no"); }

QString ms(double value) { return QString::number(value, 'f', 1); }

// Counts occurrences, not distinct texts: one message seen 3 times and another seen twice give 5,
// where the map's size would give 2.
int totalCount(const QMap<QString, int> &messages)
{
    int total = 0;
    for (int count : messages)
        total += count;
    return total;
}

// One table row, its eleven places in the order of storeTable's header; a column added there needs
// its place here too. The Stored column counts every sample, while the rate uses storedInTime, so
// the two need not match: 130 samples with 120 of them counted in time over 60 s show 130 and 2.0.
// `seconds` is a divisor and must be above zero.
QString storeRow(const StoreKind &kind, double seconds)
{
    return QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11 |\n")
        .arg(kind.description)
        .arg(kind.terminals)
        .arg(kind.storedMs.size())
        .arg(kind.storedInTime / seconds, 0, 'f', 1)
        .arg(ms(median(kind.storedMs)), ms(percentile(kind.storedMs, 0.99)))
        .arg(kind.attemptsInTime / seconds, 0, 'f', 1)
        .arg(kind.lostMs.size())
        .arg(ms(median(kind.lostMs)), ms(percentile(kind.lostMs, 0.99)))
        .arg(kind.refused);
}

// Every kind's figures together.
StoreKind allKinds(const QList<StoreKind> &kinds)
{
    // Fields not summed below keep their defaults: `exhausted` and `boxes` are left out because
    // storeRow does not read them. Whoever adds a column to the row must add its field here, or
    // the last row will not total it.
    StoreKind all{.name = QStringLiteral("all"), .description = QStringLiteral("every store")};
    for (const StoreKind &kind : kinds) {
        all.terminals += kind.terminals;
        // The samples are joined rather than the medians averaged, so the last row's median and
        // p99 are those of all stores taken together. With 10, 10, 10 in one kind and 100 in
        // another, the joined median is 10; averaging the two medians would give 55.
        all.storedMs += kind.storedMs;
        all.lostMs += kind.lostMs;
        all.storedInTime += kind.storedInTime;
        all.attemptsInTime += kind.attemptsInTime;
        all.refused += kind.refused;
    }
    return all;
}

QString storeTable(const LoadResult &result)
{
    QString table = QStringLiteral("| Store | Terminals | Stored | Stores/s | Median (ms) | p99 (ms) | Attempts/s | "
                                   "Lost races | Lost race: median (ms) | Lost race: p99 (ms) | Other messages |\n"
                                   "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const StoreKind &kind : result.kinds)
        table += storeRow(kind, result.rateSeconds());
    return table + storeRow(allKinds(result.kinds), result.rateSeconds());
}

QString checkRow(const QString &check, const QString &found, const QString &holds)
{
    return QStringLiteral("| %1 | %2 | %3 |\n").arg(check, found, holds);
}

// One row for each check, with what was found and whether it holds. The lock wait has a dash in
// the last column because no limit is set for it; being sampled, it can miss a wait that falls
// between two samples.
QString checkTable(const LoadResult &result)
{
    const LoadChecks &checks = result.checks;
    // At most five lines of the output are joined, to keep the table cell short; the exit status,
    // not this text, decides the row. The JSON keeps the full output.
    const QString checkDb =
        checks.checkDb.isEmpty() ? QStringLiteral("(no output)") : checks.checkDb.mid(0, 5).join(QStringLiteral("; "));
    return QStringLiteral("| Check | Found | Holds |\n|---|---|---|\n")
        + checkRow(QStringLiteral("`kelta-host check-db` on the server"),
                   QStringLiteral("%1 (exit %2)").arg(checkDb).arg(checks.checkDbStatus),
                   yesNo(checks.checkDbStatus == 0))
        + checkRow(QStringLiteral("boxes on two items"), QString::number(checks.boxesOnTwoItems),
                   yesNo(checks.boxesOnTwoItems == 0))
        + checkRow(QStringLiteral("boxes the terminals saw stored / items written in the run"),
                   QStringLiteral("%1 / %2 over %3 requisitions")
                       .arg(result.totalBoxesStored())
                       .arg(checks.itemsWritten)
                       .arg(result.boxesStored.size()),
                   yesNo(checks.itemsDiffering.isEmpty()))
        + checkRow(QStringLiteral("messages other than \"já foi requisitada\" (errors of the run)"),
                   QString::number(totalCount(result.errors)), yesNo(result.errors.isEmpty()))
        + checkRow(QStringLiteral("deadlocks the server broke"), QString::number(checks.deadlocks),
                   yesNo(checks.deadlocks == 0))
        + checkRow(QStringLiteral("terminals still storing after the grace"), QString::number(checks.hung.size()),
                   yesNo(checks.hung.isEmpty()))
        + checkRow(QStringLiteral("terminals that failed (ended by themselves before being told)"),
                   QString::number(checks.failed.size()), yesNo(checks.failed.isEmpty()))
        + checkRow(QStringLiteral("longest lock wait seen (sampled every 250 ms)"),
                   ms(checks.longestLockWaitMs) + QStringLiteral(" ms"), QStringLiteral("—"));
}

// An empty map gives no text at all, so the heading does not stand over nothing. The map is
// ordered by message, which keeps the lines in the same order from run to run, and the closing
// blank line ends the Markdown list before the next heading.
QString messageList(const QString &title, const QMap<QString, int> &messages)
{
    if (messages.isEmpty())
        return {};
    QString text = title + u'\n';
    for (auto message = messages.begin(); message != messages.end(); ++message)
        text += QStringLiteral("- %1 ×%2\n").arg(message.key()).arg(message.value());
    return text + u'\n';
}

// Looks at stores alone: a terminal that lost races or was refused is listed too, as long as it
// stored nothing.
QStringList storedNothing(const QList<TerminalSummary> &terminals)
{
    QStringList names;
    for (const TerminalSummary &terminal : terminals)
        if (terminal.stored == 0)
            names.append(QStringLiteral("%1 (%2)").arg(terminal.name, terminal.kind));
    return names;
}

// The first dash is written by hand because join() puts its separator only between lines: "T" with
// a and b gives "T", "- a", "- b", each on its own line.
QString plainList(const QString &title, const QStringList &lines)
{
    return lines.isEmpty() ? QString() : title + QStringLiteral("\n- ") + lines.join(QStringLiteral("\n- ")) + u'\n';
}

} // namespace

QString loadReport(const LoadResult &result)
{
    // Each sentence brings its own line end, so several exhausted kinds follow one another on
    // separate lines after the count of free boxes. With none exhausted the place stays empty.
    QString exhausted;
    for (const StoreKind &kind : result.kinds)
        if (kind.exhausted > 0)
            exhausted += QStringLiteral("%1 %2 terminal(s) ran out of boxes before the end.\n")
                             .arg(kind.exhausted)
                             .arg(kind.name);
    // The heading gives the seconds asked for; this line gives the length of the window that
    // really ran, and is left out when endedEarly holds no reason.
    const QString early = result.endedEarly.isEmpty()
        ? QString()
        : QStringLiteral("The terminals were told to stop after %1 s: %2.\n\n")
              .arg(result.windowMs / 1000, 0, 'f', 1)
              .arg(result.endedEarly);
    return QStringLiteral("## Load: %1 terminals storing for %2 s on PostgreSQL\n\n")
               .arg(result.options.terminals)
               .arg(result.options.seconds)
        + early + storeTable(result) + u'\n'
        + QStringLiteral("Boxes left free: %1 of %2 leftovers, %3 of %4 pallets' boxes. %5\n")
              .arg(result.checks.leftoversFree)
              .arg(result.leftoverBoxes)
              .arg(result.checks.palletBoxesFree)
              .arg(result.palletBoxes)
              .arg(exhausted)
        + checkTable(result) + u'\n'
        + messageList(QStringLiteral("Errors of the run (messages other than a lost race's):"), result.errors)
        + messageList(QStringLiteral("Shown after a lost race's message, in the same store:"), result.afterLostRace)
        + plainList(QStringLiteral("Terminals that stored nothing (every box they wanted went elsewhere first):"),
                    storedNothing(result.terminals))
        + plainList(QStringLiteral("Stores the database does not hold as the terminals saw them:"),
                    result.checks.itemsDiffering)
        + plainList(QStringLiteral("Terminals still storing after the grace (their last line):"), result.checks.hung)
        + plainList(QStringLiteral("Terminals that failed (their last line, their errors):"), result.checks.failed)
        + plainList(QStringLiteral("The server's busy sessions then:"), result.checks.busySessions)
        + QStringLiteral("The facts hold: %1\n").arg(yesNo(result.holds()));
}

namespace {

QJsonObject counts(const QMap<QString, int> &messages)
{
    QJsonObject object;
    for (auto message = messages.begin(); message != messages.end(); ++message)
        object.insert(message.key(), message.value());
    return object;
}

// Holds more than the table's row: the counts behind both rates, the exhausted terminals, the
// boxes, and the samples themselves, from which other percentiles can be worked out later without
// another run.
QJsonObject kindJson(const StoreKind &kind, double seconds)
{
    return {{QStringLiteral("terminals"), kind.terminals},
            {QStringLiteral("stored"), kind.storedMs.size()},
            {QStringLiteral("stored_in_time"), kind.storedInTime},
            {QStringLiteral("stores_per_second"), kind.storedInTime / seconds},
            {QStringLiteral("attempts_in_time"), kind.attemptsInTime},
            {QStringLiteral("attempts_per_second"), kind.attemptsInTime / seconds},
            {QStringLiteral("store_median_ms"), median(kind.storedMs)},
            {QStringLiteral("store_p99_ms"), percentile(kind.storedMs, 0.99)},
            {QStringLiteral("lost"), kind.lostMs.size()},
            {QStringLiteral("lost_median_ms"), median(kind.lostMs)},
            {QStringLiteral("lost_p99_ms"), percentile(kind.lostMs, 0.99)},
            {QStringLiteral("refused"), kind.refused},
            {QStringLiteral("exhausted"), kind.exhausted},
            {QStringLiteral("boxes"), kind.boxes},
            {QStringLiteral("store_ms"), samplesJson(kind.storedMs)},
            {QStringLiteral("lost_ms"), samplesJson(kind.lostMs)}};
}

// An array, so the terminals keep the order of the list and two with the same name would both
// stay.
QJsonArray terminalsJson(const QList<TerminalSummary> &terminals)
{
    QJsonArray array;
    for (const TerminalSummary &terminal : terminals)
        array.append(QJsonObject{{QStringLiteral("name"), terminal.name},
                                 {QStringLiteral("kind"), terminal.kind},
                                 {QStringLiteral("requisition"), terminal.requisition},
                                 {QStringLiteral("stored"), terminal.stored},
                                 {QStringLiteral("lost"), terminal.lost},
                                 {QStringLiteral("refused"), terminal.refused}});
    return array;
}

QJsonObject checksJson(const LoadChecks &checks)
{
    return {{QStringLiteral("check_db_status"), checks.checkDbStatus},
            {QStringLiteral("check_db"), QJsonArray::fromStringList(checks.checkDb)},
            {QStringLiteral("boxes_on_two_items"), checks.boxesOnTwoItems},
            {QStringLiteral("items_written"), checks.itemsWritten},
            {QStringLiteral("items_differing"), QJsonArray::fromStringList(checks.itemsDiffering)},
            {QStringLiteral("deadlocks"), checks.deadlocks},
            {QStringLiteral("longest_lock_wait_ms"), checks.longestLockWaitMs},
            {QStringLiteral("hung_terminals"), QJsonArray::fromStringList(checks.hung)},
            {QStringLiteral("failed_terminals"), QJsonArray::fromStringList(checks.failed)},
            {QStringLiteral("busy_sessions"), QJsonArray::fromStringList(checks.busySessions)},
            {QStringLiteral("leftovers_free"), checks.leftoversFree},
            {QStringLiteral("pallet_boxes_free"), checks.palletBoxesFree}};
}

} // namespace

QByteArray loadJson(const LoadResult &result)
{
    // Keyed by the kind's name, so names must differ: inserting a name again replaces the earlier
    // kind. The row for all kinds is not written here; it can be rebuilt from the samples and
    // counts of each.
    QJsonObject kinds;
    for (const StoreKind &kind : result.kinds)
        kinds.insert(kind.name, kindJson(kind, result.rateSeconds()));
    // QJsonObject sorts its keys, so the order written here does not show in the output, and
    // readers should go by key.
    return QJsonDocument(QJsonObject{{QStringLiteral("dataset"), result.dataset},
                                     {QStringLiteral("seconds"), result.options.seconds},
                                     {QStringLiteral("terminals"), result.options.terminals},
                                     {QStringLiteral("one_requisition"), result.options.oneRequisition},
                                     {QStringLiteral("ran_ms"), result.ranMs},
                                     {QStringLiteral("window_ms"), result.windowMs},
                                     {QStringLiteral("ended_early"), result.endedEarly},
                                     {QStringLiteral("leftover_boxes"), result.leftoverBoxes},
                                     {QStringLiteral("pallet_boxes"), result.palletBoxes},
                                     {QStringLiteral("kinds"), kinds},
                                     {QStringLiteral("terminals_by_name"), terminalsJson(result.terminals)},
                                     {QStringLiteral("errors"), counts(result.errors)},
                                     {QStringLiteral("after_lost_race"), counts(result.afterLostRace)},
                                     {QStringLiteral("checks"), checksJson(result.checks)},
                                     {QStringLiteral("holds"), result.holds()}})
        .toJson();
}
