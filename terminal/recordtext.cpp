#include "terminal/recordtext.h"

#include "terminal/logtext.h"

QByteArray RecordText::line(const QString& line)
{
    // The same placement as the log's: a line break before or after, never both.
    const QByteArray utf8 = line.toUtf8();
    return atLineStart_ ? utf8 + '\n' : '\n' + utf8;
}

QByteArray RecordText::text(const QByteArray& deviceBytes)
{
    QString text = logTextFromBytes(deviceBytes);
    if (text.isEmpty())
        return {};
    // Every CR of the log's text stands in a CR LF pair, so dropping them leaves LF breaks.
    text.remove(u'\r');
    atLineStart_ = text.endsWith(u'\n');
    return text.toUtf8();
}
