#include "requisition/BarcodeLayouts.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/SqlLines.h"
#include "requisition/RequisitionRecords.h"

namespace {

const QStringList layoutStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ i.*
      FROM kelta_pcp.item_parametro_codigo_barras i
      JOIN kelta_pcp.parametro_codigo_barras p ON p.id_parametro_codigo_barras = i.id_parametro_codigo_barras
     WHERE p.campo_chave = :campo_chave
       AND i.coluna_relacionada = decode(:coluna_relacionada, '', i.coluna_relacionada, :coluna_relacionada)
)");

QString unregisteredLength(qsizetype length)
{
    return QStringLiteral("Tamanho(%1) do Código de Barras não cadastrado!").arg(length);
}

const QString invalidLabel = QStringLiteral("Código de Barras Inválido!");

} // namespace

BarcodeLayouts::BarcodeLayouts(Database &db) : m_fields(db) { m_fields.setSql(layoutStatement); }

void BarcodeLayouts::find(double length, const QString &column)
{
    m_fields.close();
    m_fields.setParam(QStringLiteral("campo_chave"), length);
    // An empty name selects every field of the layout.
    m_fields.setParam(QStringLiteral("coluna_relacionada"), column.isEmpty() ? QVariant() : QVariant(column));
    m_fields.open();
}

BarcodeLayouts::BoxNumber BarcodeLayouts::boxNumber(const QString &label, bool factoryPrinted)
{
    const QString code = label.trimmed();
    bool layoutFound = false;
    try {
        find(double(code.size()), QString());
        layoutFound = !m_fields.eof();
        if (!layoutFound)
            return {QString(), unregisteredLength(code.size())};
        return read(code, factoryPrinted);
    } catch (const DatabaseError &) {
        return {QString(), layoutFound ? invalidLabel : unregisteredLength(code.size())};
    }
}

BarcodeLayouts::BoxNumber BarcodeLayouts::read(const QString &code, bool factoryPrinted)
{
    const double length = double(code.size());
    find(length, RequisitionRecords::Column::numeroCaixa);
    if (m_fields.eof())
        return {QString(), invalidLabel};
    const int start = m_fields.field(QStringLiteral("POSICAO")).asInteger();
    int count = m_fields.field(QStringLiteral("QTD_DIGITOS")).asInteger();
    if (factoryPrinted) {
        find(length, QStringLiteral("CODIGO_FABRICA"));
        if (!m_fields.eof())
            count += m_fields.field(QStringLiteral("QTD_DIGITOS")).asInteger();
    }
    const QString box = start >= 1 ? code.mid(start - 1, count) : QString();
    if (count <= 0 || box.size() < count)
        return {QString(), invalidLabel};
    return {box, QString()};
}
