// A scanned label, read as the windows read it: the box number cut from the label by the
// layout registered for its length (the demo database's layouts of 30, 44 and 12 positions,
// with the factory code and without), and the pallet number after its prefix. A label the
// layouts do not fit is refused with the clerk's message; the box number, when there is one,
// is a stretch of the label.

#include "platform/db/DatabaseError.h"
#include "requisition/BarcodeLayouts.h"
#include "requisition/PalletBoxes.h"

#include "FuzzInput.h"
#include "TestDatabase.h"

#include <QCoreApplication>

#include <memory>

namespace {

int argumentCount = 1;
char programName[] = "fuzz_barcodelabel";
char *arguments[] = {programName, nullptr};

// The layouts on the demo database; the database goes before the application.
struct DemoLayouts
{
    QCoreApplication application{argumentCount, arguments};
    TestDatabase database{TestDatabase::DemoData};
    BarcodeLayouts layouts{database.db()};
};

DemoLayouts &demoLayouts()
{
    static DemoLayouts demo;
    return demo;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    demoLayouts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString label = fuzzText(data, size);
    for (const bool factoryPrinted : {false, true}) {
        const BarcodeLayouts::BoxNumber read = demoLayouts().layouts.boxNumber(label, factoryPrinted);
        fuzzRequire(read.box.isEmpty() != read.refusal.isEmpty(), "a label gives a box number or a refusal");
        fuzzRequire(label.contains(read.box), "the box number is a stretch of the label");
    }
    refusalAllowed<DatabaseError>([&] { PalletBoxes::palletNumber(label); });
    return 0;
}
