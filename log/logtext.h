#pragma once

#include <QByteArrayView>
#include <QString>

// The log's line rules for one received block: every CR not followed by LF, every LF not
// preceded by CR and every CR LF pair is one line break, and a NUL byte drops only itself. Works
// per block, so a CR that ends one block and an LF that starts the next are two breaks. Calls
// run(QByteArrayView) for each stretch of bytes between breaks and lineBreak() for each break.
template <typename Run, typename Break>
void forEachLogPiece(QByteArrayView bytes, Run&& run, Break&& lineBreak)
{
    qsizetype start = 0;
    qsizetype at = 0;
    const qsizetype size = bytes.size();
    while (at < size) {
        const char byte = bytes[at];
        if (byte != '\0' && byte != '\r' && byte != '\n') {
            ++at;
            continue;
        }
        if (at > start)
            run(bytes.sliced(start, at - start));
        ++at;
        if (byte == '\r') {
            // A NUL between CR and LF drops only itself; the pair stays one break.
            qsizetype next = at;
            while (next < size && bytes[next] == '\0')
                ++next;
            if (next < size && bytes[next] == '\n')
                at = next + 1;
        }
        if (byte != '\0')
            lineBreak();
        start = at;
    }
    if (size > start)
        run(bytes.sliced(start));
}

// The text one received block adds to the log: the rules above with CR LF as the break, the
// bytes decoded as Windows-1251 (0x98, which has no character there, as U+FFFD).
QString logTextFromBytes(QByteArrayView bytes);

// The text that puts line on a line of its own: line and a CR LF when the log is empty or ends
// with one (atLineStart), else a CR LF and line.
QString lineText(const QString& line, bool atLineStart);
