// The filter dialog's criteria on any input: each line of the input is a criterion, its
// connector, field, operator and two values separated by tabs, as the dialog's rows hold
// them. A criterion the dialog would refuse is a FilterRefusal; what it writes must keep the
// dialog's promise that nothing typed becomes statement text: the lines hold only fixed
// words, the list's own field names quoted, and parameters of their own.

#include "framework/C_FiltroGlobal2.h"
#include "platform/db/SqlLexer.h"

#include "FuzzInput.h"

#include <QSet>

namespace {

// The requisition list's fields, and one whose name needs its quotes doubled.
const QList<Field> &listFields()
{
    static const QList<Field> fields{
        {QStringLiteral("ID_REQUISICAO_PRODUTO"), FieldType::Float},
        {QStringLiteral("DATA_MOVIMENTO"), FieldType::DateTime},
        {QStringLiteral("DOCUMENTO"), FieldType::String, 20},
        {QStringLiteral("NOME"), FieldType::String, 60},
        {QStringLiteral("OP \"GENERICA\""), FieldType::Float},
    };
    return fields;
}

// The list's statement outside the filter; it names a parameter as the filter's first would be.
const QStringList &statementOutsideFilter()
{
    static const QStringList lines{
        QStringLiteral("SELECT r.id_requisicao_produto, r.data_movimento, r.documento, a.nome"),
        QStringLiteral("  FROM kelta_ven.requisicao_produto r"),
        QStringLiteral("  LEFT JOIN kelta_mat.almoxarifado a ON a.codigo_almoxarifado = r.codigo_almoxarifado"),
        QStringLiteral(" WHERE r.codigo_empresa = :codigo_empresa AND r.documento <> :filtro_1"),
        QStringLiteral("/* Clausula ORDER BY */"),
        QStringLiteral("ORDER BY 1"),
    };
    return lines;
}

QList<FilterCriterion> criteriaOf(const QString &input)
{
    QList<FilterCriterion> criteria;
    for (const QString &line : input.split(u'\n')) {
        QStringList columns = line.split(u'\t');
        columns.resize(5);
        criteria.append({columns[0], columns[1], columns[2], columns[3], columns[4]});
    }
    return criteria;
}

void requireOnlyFixedText(const FilterCriteria &criteria)
{
    static const QSet<QString> keywords{"WHERE", "AND", "OR", "LIKE", "IN", "BETWEEN", "IS", "NULL"};
    QSet<QString> fieldNames;
    for (const Field &field : listFields())
        fieldNames.insert(field.name());
    QSet<QString> parameters;
    for (const auto &[name, value] : criteria.parameters)
        parameters.insert(name);
    const QStringList taken = sqlParameterNames(tokenizeSql(statementOutsideFilter().join(u'\n')));
    for (const SqlToken &token : tokenizeSql(criteria.lines.join(u'\n'))) {
        switch (token.kind) {
        case SqlToken::String:
        case SqlToken::Number:
            fuzzRequire(false, "no literal is written");
            break;
        case SqlToken::Word:
            fuzzRequire(keywords.contains(token.text), "only fixed words are written");
            break;
        case SqlToken::QuotedName:
            fuzzRequire(fieldNames.contains(token.text.mid(1, token.text.size() - 2).replace("\"\"", "\"")),
                        "a quoted name is a list field");
            break;
        case SqlToken::Parameter:
            fuzzRequire(parameters.contains(token.parameterName()), "a parameter is one of the criteria's");
            fuzzRequire(!taken.contains(token.parameterName(), Qt::CaseInsensitive),
                        "a parameter is none of the statement's");
            break;
        default:
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    refusalAllowed<FilterRefusal>([&] {
        requireOnlyFixedText(filterCriteria(criteriaOf(fuzzText(data, size)), listFields(), statementOutsideFilter()));
    });
    return 0;
}
