/*
 * Small database services: single-value lookups, facts about the session and server, sequence
 * draws, a keyed list of values kept in a table, and a test for unsaved edits. Each query runs on
 * the connection moduleDatabase() returns, and the functions keep no state of their own between
 * calls. What has to last sits in tables, so order matters there: a key's list is cleared before
 * it is filled anew, and session parameters can be read once. Database errors reach the caller,
 * except where the logo is loaded.
 */
#include "services/DatabaseHelpers.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLines.h"
#include "services/U_Datamodule_Library.h"

#include <QSysInfo>

#include <optional>

bool TemPermissao(const QString &, const QString &) { return true; }

// Zero or a negative number stands for all companies and is answered without a query.
QString NomeEmpresa(double company)
{
    if (company <= 0)
        return QStringLiteral("<Todas>");
    Query query(moduleDatabase());
    query.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from KELTA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    query.setParam(QStringLiteral("empresa"), company);
    query.open();
    return query.field(QStringLiteral("NOME")).asString().toUpper();
}

QImage LogotipoEmpresa()
{
    try {
        Query query(moduleDatabase());
        query.setSql(sqlLines(R"(
            SELECT LOGOTIPO FROM KELTA_FIS.EMPRESA
             WHERE CODIGO_EMPRESA = KELTA.PKG_KELTA.GET_EMPRESA
        )"));
        query.open();
        // A missing row and an empty logo both give a null image, the same result as a failure.
        if (query.eof() || query.field(QStringLiteral("LOGOTIPO")).isNull())
            return {};
        return QImage::fromData(query.field(QStringLiteral("LOGOTIPO")).asBytes());
    } catch (const std::exception &) {
        // A report prints without a logo rather than fail.
        return {};
    }
}

QString UsuarioBanco()
{
    Query query(moduleDatabase());
    // USER is a reserved word in Oracle, so the alias has to be quoted.
    query.setSql(QStringLiteral("select user \"USER\" from dual"));
    query.open();
    return query.field(QStringLiteral("USER")).asString();
}

// Only the key value is bound; the names and the extra condition become statement text and must be
// valid SQL. The first row's value is returned, or an invalid variant when no row matches.
QVariant BuscaValor(const QString &table, const QString &column, const QString &keyColumn, const QVariant &keyValue,
                    const QString &extraCondition)
{
    Query query(moduleDatabase());
    query.sql() = {QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :1").arg(column, table, keyColumn)};
    // The parentheses keep an OR inside the condition from widening the search past the key.
    if (!extraCondition.isEmpty())
        query.sql().append(QStringLiteral("AND (%1)").arg(extraCondition));
    // The key is bound as text whatever its type. A null stays null, and since "= null" is never
    // true in SQL it finds no row.
    query.setParam(QStringLiteral("1"), keyValue.isNull() ? QVariant() : QVariant(keyValue.toString()));
    query.open();
    if (query.eof())
        return {};
    return query.fields().first().value();
}

QVariant ConfigValor(const QString &column)
{
    Query query(moduleDatabase());
    query.setSql(QStringLiteral("SELECT %1 FROM KELTA.CONFIG_KELTA").arg(column));
    query.open();
    if (query.eof())
        return {};
    return query.field(column).value();
}

QVariant EmpresaAtual()
{
    Query query(moduleDatabase());
    query.setSql(QStringLiteral("select KELTA.PKG_KELTA.Get_Empresa EMPRESA from dual"));
    query.open();
    return query.field(QStringLiteral("EMPRESA")).asInteger();
}

double ProximoSequencial(const QString &sequence)
{
    const QString name = sequence.trimmed();
    Database &db = moduleDatabase();
    try {
        // On the embedded engine a sequence is a row: drawn outside a transaction, the
        // statement would read under one lock and then ask for another while a save on another
        // terminal holds the second and waits for the first. Its own short write transaction
        // takes them in the order every save does.
        std::optional<Transaction> transaction;
        // Inside a caller's transaction the draw joins it, and the commit is left to the caller.
        if (!db.inTransaction())
            transaction.emplace(db);
        Query query(db);
        query.setSql(QStringLiteral("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(name));
        query.open();
        const double drawn = query.field(QStringLiteral("SEQUENCIAL")).asFloat();
        query.close();
        if (transaction)
            transaction->commit();
        return drawn;
    } catch (const DatabaseError &error) {
        // Only a missing sequence is named so; a busy or full database says what it is.
        if (error.text().contains(QLatin1String("ORA-02289")))
            throw DatabaseError(QStringLiteral("Sequence %1 não existe!").arg(name));
        throw;
    }
}

// The time is the database server's, so it does not depend on the terminal's clock.
QDateTime DataServidor()
{
    Query query(moduleDatabase());
    query.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    query.open();
    return query.field(QStringLiteral("Data")).asDateTime();
}

namespace {

bool fieldChanged(const Field &field, EditableRecord::State state)
{
    // Large objects rely on the modified flag, so their contents are not compared.
    if (field.isLargeObject())
        return field.isModified();
    // Values are compared as text: a 5 changed to 7 and back to 5 counts as unchanged.
    if (state == EditableRecord::State::Edit)
        return field.value().toString() != field.oldValue().toString();
    // A new record has no earlier values, so any filled field counts, even one filled by default.
    if (state == EditableRecord::State::Insert)
        return !field.isNull();
    return false;
}

} // namespace

bool RegistroAlterado(const EditableRecord *record)
{
    if (!record || record->state() == EditableRecord::State::Inactive || !record->hasCurrentRecord())
        return false;
    for (const Field &field : record->fields())
        if (fieldChanged(field, record->state()))
            return true;
    return false;
}

// GravaClausulaIn adds one row per call, so values already under a key stay in its list until this
// removes them.
void LimpaClausulaIn(int key)
{
    Query query(moduleDatabase());
    query.setSql(QStringLiteral("DELETE KELTA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    query.setParam(QStringLiteral("Chave"), key);
    query.exec();
}

namespace {

// The column of the value list that holds a value of this type, and the value as text.
bool clausulaInColumn(const QVariant &value, QString &columnLine, QString &text)
{
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
    case QMetaType::SChar:
        columnLine = QStringLiteral("NUMERO ) ");
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3.
        text = QString::number(value.toDouble(), 'g', 15);
        return true;
    case QMetaType::QDate:
        columnLine = QStringLiteral("DATA )");
        text = value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return true;
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        columnLine = QStringLiteral("DATA )");
        // Midnight gives the day alone, while 14:30 adds 14:30:00.
        text = moment.toString(moment.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                            : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        return true;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        columnLine = QStringLiteral("CARACTER ) ");
        text = value.toString();
        return true;
    // Types without a case, such as bool and 64-bit integers, are refused, and GravaClausulaIn
    // turns that into an error.
    default:
        return false;
    }
}

} // namespace

void GravaClausulaIn(int key, const QVariant &value)
{
    QString columnLine;
    QString text;
    // Null is tested first because a typed null would pass the type switch; a null int would be
    // stored as 0.
    if (value.isNull() || !clausulaInColumn(value, columnLine, text))
        throw DatabaseError(QStringLiteral("Tipo de dado inválido!"));
    Query query(moduleDatabase());
    // columnLine closes the column list: for a number the text reads ( CHAVE , NUMERO ) VALUES (
    // :CHAVE , :DADOS ). The value is bound as text for every column, leaving the conversion to
    // the database.
    query.setSql(QStringList{QStringLiteral("INSERT INTO KELTA.CLAUSULA_IN ( CHAVE , "), columnLine,
                             QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    query.setParam(QStringLiteral("CHAVE"), key);
    query.setParam(QStringLiteral("DADOS"), text);
    query.exec();
}

QString NomeEstacao()
{
    const QString raw = qEnvironmentVariable("ClientName");
    const QString client = raw.trimmed();
    // The comparisons are case-sensitive and the length is taken after trimming: " PC7 " has three
    // characters left and gives way to the computer name, "PC07" is kept.
    const bool useComputerName = client.isEmpty() || client == QLatin1String("Console")
        || client == QLatin1String("MS Sans Serif") || client.size() <= 3 || raw.contains(u'?')
        || raw.contains(QChar(0x00FF));
    // The operating system's computer name holds at most 15 characters.
    const QString name = useComputerName ? QSysInfo::machineHostName().left(15) : client;
    return name.toUpper();
}

// Both values are evaluated before the call, unlike with ?:, so neither may depend on the
// condition to be valid. As text, an empty string, "0" and "false" count as false.
QVariant Iif(const QVariant &condition, const QVariant &ifTrue, const QVariant &ifFalse)
{
    return condition.toBool() ? ifTrue : ifFalse;
}

// Returns one name=value line per parameter, in n_value order, and deletes the rows, so a second
// call finds only what was added since. A row named *BDE*LANG with value PT gives LANG=PT.
QString LeParametrosSessao()
{
    Query query(moduleDatabase());
    query.setSql(QStringLiteral("select * from kelta.kelta_session where name like '*BDE*%' order by n_value"));
    query.open();
    QStringList lines;
    while (!query.eof()) {
        QString name = query.field(QStringLiteral("name")).asString();
        name.remove(QStringLiteral("*BDE*"));
        lines.append(name + u'=' + query.field(QStringLiteral("c_value")).asString());
        query.next();
    }
    query.close();
    query.setSql(QStringLiteral("delete kelta.kelta_session where name like '*BDE*%'"));
    query.exec();
    return lines.join(u'\n');
}
