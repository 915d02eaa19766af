#include "LoadPools.h"

#include "DataGenerator.h"

#include <algorithm>

namespace {

// Past the generated boxes' ids (items and free boxes) and the generated pallet.
constexpr qint64 leftoverIds = 40'000'000;
constexpr qint64 palletBoxIds = 41'000'000;
constexpr qint64 lastPoolId = 42'000'000;
constexpr int palletIds = 910'000;
constexpr int lastPalletId = 920'000;
// Ten digits, as a label holds them: above the demo's boxes, below the generated ones.
constexpr qint64 leftoverNumbers = 1'900'000'000;
constexpr qint64 palletBoxNumbers = 1'910'000'000;

// More than the terminals took from each pool in a second on 2 cores, 3 of them or 20.
constexpr int labelsPerSecond = 60;
constexpr int palletsPerSecond = 30;

// Box n of a pool: in the warehouse the requisitions are in, free, produced at midnight, its
// weight between 5 and 30 kg, in chamber `chamber` (an expression of n).
QString freeBox(qint64 firstId, qint64 firstNumber, qint64 product, const QString &chamber)
{
    return QStringLiteral("%1 + n, 1, %2 + n, %3, 5 + n % 25, 1, %4, %5, current_date - %6, 'PRD', 0, 0, 0")
        .arg(firstId)
        .arg(firstNumber)
        .arg(product)
        .arg(DataGenerator::benchWarehouse)
        .arg(chamber)
        .arg(LoadPools::producedDaysAgo);
}

const QString boxColumns = QStringLiteral(
    "INSERT INTO kelta_pcp.lote_entrada (id_lote_entrada, codigo_empresa, numero_caixa, sequencial_produto, peso,"
    " quantidade, codigo_almoxarifado, id_camara, data_producao, especie_movimento, bloqueado, expedido, cancelado");

// Every box of both pools.
const QString poolBoxes =
    QStringLiteral("id_lote_entrada > %1 AND id_lote_entrada <= %2").arg(leftoverIds).arg(lastPoolId);

} // namespace

LoadPools LoadPools::forSeconds(int seconds)
{
    LoadPools pools;
    pools.leftoverBoxes = std::max(200, seconds * labelsPerSecond);
    pools.pallets = std::max(50, seconds * palletsPerSecond);
    return pools;
}

QStringList LoadPools::labels() const
{
    QStringList labels;
    for (qint64 n = 1; n <= leftoverBoxes; ++n)
        labels.append(DataGenerator::scanLabel(leftoverNumbers + n));
    return labels;
}

QStringList LoadPools::palletNumbers() const
{
    QStringList numbers;
    for (int p = 1; p <= pallets; ++p)
        numbers.append(QString::number(palletIds + p));
    return numbers;
}

QStringList LoadPools::create() const
{
    return {
        // Weighed as leftovers of the order, as the order's leftover requisition takes them; every
        // other one in the chamber the batches list.
        boxColumns
            + QStringLiteral(", id_parametro_lote, id_tabela_pcp) SELECT %1, %2, %3 FROM generate_series(1, %4) n")
                  .arg(freeBox(leftoverIds, leftoverNumbers, DataGenerator::leftoverProduct,
                               QStringLiteral("CASE WHEN n % 2 = 1 THEN %1 ELSE 1 END").arg(batchedChamber)))
                  .arg(DataGenerator::leftoverLotParameter)
                  .arg(DataGenerator::leftoverOrder)
                  .arg(leftoverBoxes),
        QStringLiteral("INSERT INTO kelta_pcp.pallet (id_pallet, tipo, sequencial_produto, codigo_empresa,"
                       " codigo_almoxarifado, data_montagem) SELECT %1 + p, 'U', %2, 1, %3, current_date - %4"
                       " FROM generate_series(1, %5) p")
            .arg(palletIds)
            .arg(DataGenerator::batchProduct)
            .arg(DataGenerator::benchWarehouse)
            .arg(producedDaysAgo)
            .arg(pallets),
        boxColumns
            + QStringLiteral(", id_pallet) SELECT %1, %2 + (n - 1) / %3 + 1 FROM generate_series(1, %4) n")
                  .arg(freeBox(palletBoxIds, palletBoxNumbers, DataGenerator::batchProduct, QStringLiteral("1")))
                  .arg(palletIds)
                  .arg(palletBoxes)
                  .arg(qint64(pallets) * palletBoxes),
        QStringLiteral("ANALYZE kelta_pcp.lote_entrada"),
    };
}

QStringList LoadPools::remove()
{
    return {QStringLiteral("DELETE FROM kelta_pcp.lote_entrada WHERE ") + poolBoxes,
            QStringLiteral("DELETE FROM kelta_pcp.pallet WHERE id_pallet > %1 AND id_pallet <= %2")
                .arg(palletIds)
                .arg(lastPalletId)};
}

QString LoadPools::freeBoxes()
{
    return QStringLiteral("SELECT count(*) FILTER (WHERE id_lote_entrada <= %1) leftovers,"
                          " count(*) FILTER (WHERE id_lote_entrada <= %1 AND id_camara = %2) batched,"
                          " count(*) FILTER (WHERE id_lote_entrada > %1) pallets FROM kelta_pcp.lote_entrada"
                          " WHERE %3 AND id_requisicao_produto_item IS NULL")
        .arg(palletBoxIds)
        .arg(batchedChamber)
        .arg(poolBoxes);
}
