#pragma once

#include <QAnyStringView>
#include <QStringList>

// A statement written as a raw string literal, one statement line per source line. Windows
// rewrite statements by line (the lines after a marker comment, a WHERE line by its number),
// so the lines must stay as written; only the literal's own framing goes: the line break after
// `R"(`, the indentation of the closing line, and the indentation common to every line, so a
// statement can be indented with the code around it.
//
//   const QStringList statement = sqlLines(R"(
//       SELECT codigo_produto, descricao
//         FROM kelta_ven.produto
//        WHERE sequencial_produto = :sequencial_produto
//   )");
QStringList sqlLines(QAnyStringView text);
