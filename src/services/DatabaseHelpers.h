#pragma once

#include "platform/db/EditableRecord.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

// One-shot questions to the database and two pieces of workstation information. Each
// routine runs its own query on the module's connection and releases it, also on failure.

// Per-window action rights: this module grants every action.
bool TemPermissao(const QString &action, const QString &window);
// The company's name in upper case, "<Todas>" for 0 or less, empty when unknown.
QString NomeEmpresa(double company);
// The current company's logo, or a null image when there is none or it cannot be read.
QImage LogotipoEmpresa();
QString UsuarioBanco();
// `column` of the first row of `table` whose `keyColumn` equals `keyValue` (bound as text),
// or Null. Table, columns and `extraCondition` are SQL written by the calling code.
QVariant BuscaValor(const QString &table, const QString &column, const QString &keyColumn, const QVariant &keyValue,
                    const QString &extraCondition = QString());
QVariant ConfigValor(const QString &column);
QVariant EmpresaAtual();
// Throws "Sequence <name> não existe!" whatever the database said.
double ProximoSequencial(const QString &sequence);
QDateTime DataServidor();
// Does the current record differ from what was read?
bool RegistroAlterado(const EditableRecord *record);
void LimpaClausulaIn(int key);
// Writes one value of list `key` into the column that suits its type; any other type
// raises "Tipo de dado inválido!" before anything is written.
void GravaClausulaIn(int key, const QVariant &value);
QString NomeEstacao();
QVariant Iif(const QVariant &condition, const QVariant &ifTrue, const QVariant &ifFalse);
// Reads and consumes the host's session rows: NAME=VALUE lines.
QString LeParametrosSessao();
