#pragma once

// A terminal of the load run (KELTA_BENCH_ACTION=load): a clerk storing boxes as fast as the
// windows let them, on boxes that other terminals want at the same moment, until the
// benchmark says stop. KELTA_BENCH_KIND says what the clerk stores, always into requisition
// KELTA_BENCH_REQUISITION, opened from the list:
//
//   scan    each label of KELTA_BENCH_SEQUENCE_FILE (one a line) in turn, into the barcode field
//   pallet  each pallet number of KELTA_BENCH_SEQUENCE_FILE in turn (pallets of
//           KELTA_BENCH_PALLET_BOXES boxes), read in the item window (Adiciona, cost object
//           KELTA_BENCH_COST_OBJECT) and stored with Grava
//   batch   the batch window on product KELTA_BENCH_PRODUCT (in chamber KELTA_BENCH_CHAMBER
//           when set): its free boxes listed, the KELTA_BENCH_BATCH_BOXES of the lowest numbers
//           ticked, Requisitar; then again
//
// Once the requisition is open the terminal prints "ready" and waits for a line "go" on its
// standard input; it stores until a line "stop" (or the end of its input), finishes the store
// under way and prints "done". Every message is answered with OK and noted; the clerk goes on
// with the next box, as the one whose box was taken elsewhere does. One line per attempt:
//
//   stored KIND MS BOXES  from the store's click (a label's Enter) to the items painted anew
//   lost KIND MS          its first message said the box was taken elsewhere ("já foi
//                         requisitada"): from the click to that message
//   refused KIND MS TEXT  its first message was any other
//   also KIND TEXT        a further message of the same attempt
//   message KIND TEXT     a message outside any attempt
//   exhausted KIND        no label or pallet of its sequence left to store

#include "ProbeUser.h"

#include <QStringList>

class QSocketNotifier;

class LoadTerminal : public ProbeUser
{
public:
    LoadTerminal();

private:
    enum class Attempt { None, Open, Refused };

    void messageShown(QWidget *message, const QString &text) override;

    void ready();
    void readControl();
    void next();
    void nextScan();
    void nextPallet();
    void nextBatch();
    void storePallet();
    void requisitionBatch();
    // Ticks the listed boxes of the lowest numbers, as many as asked; how many it ticked.
    int tickLowestBoxes();

    void begin();
    void stored(int boxes);
    void exhausted();
    void answer(QWidget *message);
    // The next attempt once every message of the refused one is answered.
    void goOnWhenAnswered();
    // "OUTCOME KIND REST" on standard output.
    void note(const QByteArray &outcome, const QByteArray &rest = {}) const;

    QByteArray m_kind;
    QString m_requisition;
    // The labels or pallet numbers the clerk types in turn.
    QStringList m_sequence;
    int m_next = 0;
    int m_palletBoxes = 0;
    int m_batchBoxes = 0;
    QSocketNotifier *m_control = nullptr;
    QByteArray m_controlInput;
    bool m_stopping = false;
    Attempt m_attempt = Attempt::None;
};
