#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: how they read the fuzzer's bytes, and how they stop on a
// broken promise of the code under test.

// The fuzzer's bytes as text, read as UTF-8: bytes that are no UTF-8 become U+FFFD, as they do
// on their way into a window or out of the database.
inline QString fuzzText(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The text cut at its first line ends into `count` parts, so that one input carries several
// arguments (a value on the first line, a format on the second). The last part keeps the rest,
// line ends included; parts the text does not reach are empty.
inline QStringList fuzzTextParts(const uint8_t *data, size_t size, qsizetype count)
{
    const QString text = fuzzText(data, size);
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype end = text.indexOf(u'\n'); end >= 0 && parts.size() < count - 1; end = text.indexOf(u'\n', from)) {
        parts.append(text.mid(from, end - from));
        from = end + 1;
    }
    parts.append(text.mid(from));
    while (parts.size() < count)
        parts.append(QString());
    return parts;
}

// Stops the fuzzer with `promise` when the code broke it: the input is kept as a crash.
inline void fuzzRequire(bool kept, const char *promise)
{
    if (kept)
        return;
    std::fprintf(stderr, "Broken: %s\n", promise);
    std::abort();
}

// Runs `step`, for which a refusal of the input (the exception `Refusal`) is a correct answer.
template <typename Refusal, typename Step>
void refusalAllowed(Step &&step)
{
    try {
        step();
    } catch (const Refusal &) {}
}
