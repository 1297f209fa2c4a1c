#include "terminal/recordtext.h"

#include "terminal/logtext.h"
#include "terminal/windows1251.h"

QByteArray RecordText::line(const QString& line)
{
    // The same placement as the log's: a line break before or after, never both.
    const QByteArray utf8 = line.toUtf8();
    return atLineStart_ ? utf8 + '\n' : '\n' + utf8;
}

QByteArray RecordText::text(const QByteArray& deviceBytes)
{
    // The log's own line rule, with LF where the log has CR LF.
    QString text;
    text.reserve(deviceBytes.size() * 2);
    forEachLogPiece(
        deviceBytes,
        [&](QByteArrayView run) {
            for (const char byte : run)
                text += QChar(windows1251::toChar(static_cast<unsigned char>(byte)));
            atLineStart_ = false;
        },
        [&] {
            text += u'\n';
            atLineStart_ = true;
        });
    return text.toUtf8();
}
