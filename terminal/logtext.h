#pragma once

#include <QByteArrayView>
#include <QString>

// The text one received block adds to the log. Every CR not followed by LF and every LF not
// preceded by CR becomes CR LF (pairs stay), a NUL byte drops only itself, and the bytes decode
// as Windows-1251 (0x98, which has no character there, as U+FFFD). Works per block, so the text
// never ends with a lone CR.
QString logTextFromBytes(QByteArrayView bytes);

// The text that puts line on a line of its own: line and a CR LF when the log is empty or ends
// with one (atLineStart), else a CR LF and line.
QString lineText(const QString& line, bool atLineStart);
