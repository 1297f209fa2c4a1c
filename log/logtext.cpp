#include "log/logtext.h"

#include "log/windows1251.h"

QString lineText(const QString& line, bool atLineStart)
{
    static const QString lineBreak = QStringLiteral("\r\n");
    return atLineStart ? line + lineBreak : lineBreak + line;
}

QString logTextFromBytes(QByteArrayView bytes)
{
    // Written through a pointer into room for the worst case (every byte a lone break): appending
    // one character at a time made a 64-byte block four times slower.
    QString text(bytes.size() * 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const char16_t* const start = out;
    const char16_t* const chars = windows1251::charTable();
    forEachLogPiece(
        bytes,
        [&out, chars](QByteArrayView run) {
            for (const char byte : run)
                *out++ = chars[static_cast<unsigned char>(byte)];
        },
        [&out] {
            *out++ = u'\r';
            *out++ = u'\n';
        });
    text.truncate(out - start);
    return text;
}
