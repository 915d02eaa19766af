#pragma once

#include "platform/db/SqlLexer.h"

// Where an operand of an operator begins and ends in a token list, enough for rules that
// rewrite an operator into a function call. An operand is a literal, a parameter, a (dotted)
// name, a function call, a parenthesised expression or a CASE ... END, with its unary signs;
// a term is a run of operands joined by `*` and `/` (Oracle's multiplicative level).
// Each function returns -1 when no operand stands there.
namespace SqlOperands {

// One past the last token of the operand that begins at `start`.
qsizetype operandEnd(const SqlTokens &tokens, qsizetype start);
// The first token of the operand that ends with token `last`.
qsizetype operandStart(const SqlTokens &tokens, qsizetype last);
qsizetype termEnd(const SqlTokens &tokens, qsizetype start);
qsizetype termStart(const SqlTokens &tokens, qsizetype last);
// Whether token `index` closes an operand, so that a `-` after it is binary.
bool endsOperand(const SqlTokens &tokens, qsizetype index);
// The token that closes the parenthesis opened at `open`, or -1.
qsizetype closingParenthesis(const SqlTokens &tokens, qsizetype open);

} // namespace SqlOperands
