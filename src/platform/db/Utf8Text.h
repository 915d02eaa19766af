#pragma once

#include <QByteArrayView>
#include <QString>

// UTF-8 bytes of a value as text. A leading U+FEFF is a character of the value, not a
// byte-order mark: Qt's own decoding drops it, and a value read and stored again would lose it.
inline QString utf8Text(QByteArrayView bytes)
{
    static constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");
    qsizetype marks = 0;
    while (bytes.startsWith(byteOrderMark)) {
        bytes = bytes.sliced(byteOrderMark.size());
        ++marks;
    }
    const QString rest = QString::fromUtf8(bytes);
    return marks == 0 ? rest : QString(marks, QChar(0xFEFF)) + rest;
}
