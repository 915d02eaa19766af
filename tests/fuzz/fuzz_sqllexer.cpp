// The SQL lexer on any text. Every rewrite works on its tokens, so they must give the text
// back exactly (a rule that misses a quote would otherwise change what a literal holds), and
// the walks between tokens must stay inside the list.

#include "platform/db/SqlLexer.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = fuzzText(data, size);
    const SqlTokens tokens = tokenizeSql(sql);
    fuzzRequire(joinSql(tokens) == sql, "the tokens join back into the text");
    for (const SqlToken &token : tokens) {
        fuzzRequire(!token.text.isEmpty(), "no token is empty");
        if (token.kind == SqlToken::Parameter)
            fuzzRequire(token.text.startsWith(u':') && !token.parameterName().isEmpty(),
                        "a parameter is a colon and a name");
    }
    for (qsizetype i = -1; i <= tokens.size(); ++i) {
        const qsizetype next = nextSolid(tokens, i);
        const qsizetype previous = previousSolid(tokens, i);
        fuzzRequire(next > i && (next >= tokens.size() || !tokens[next].isBlank()), "nextSolid finds a solid token");
        fuzzRequire(previous < i && (previous < 0 || !tokens[previous].isBlank()), "previousSolid finds a solid token");
    }
    sqlParameterNames(tokens);
    return 0;
}
