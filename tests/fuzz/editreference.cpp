/*
 * Applies a terminal's cursor moves and erases to one line, held either as bytes or as decoded
 * characters. Both kinds go through the same templates: run consumes a block, carrying out edits
 * itself and passing other bytes to write, while settle ends the line. The unfinished edit, the
 * cursor and the parser state last from one call to the next, so one object must follow one log,
 * with a flush at each break.
 */
#include "tests/fuzz/editreference.h"

#include "tests/fuzz/logreference.h"

namespace
{
const QRegularExpression kEdit(QStringLiteral("^\\x1b\\[([0-9]{0,4})([CDK])"));
// What may still become an edit once more bytes come.
const QRegularExpression kEditStart(QStringLiteral("^\\x1b(\\[[0-9]{0,4})?$"));

qsizetype noFloor(qsizetype)
{
    return 0;
}

// Writes byte at, over what stands there or past the end, after spaces up to it.
void put(QByteArray& line, qsizetype at, char byte)
{
    if (at < line.size())
        line[at] = byte;
    else
        line += QByteArray(at - line.size(), ' ') + byte;
}

// One Windows-1251 byte makes one character, so a cursor place means the same here as on a line of
// bytes.
void put(QString& line, qsizetype at, char byte)
{
    const QChar character = decodedWindows1251(QByteArray(1, byte)).at(0);
    if (at < line.size())
        line[at] = character;
    else
        line += QString(at - line.size(), u' ') + character;
}
} // namespace

bool EditReference::edit(QByteArray& line, const QByteArray& bytes, const Floor& floor,
                         const std::function<void()>& beforeCut)
{
    return run(line, bytes, floor, beforeCut);
}

bool EditReference::edit(QString& line, const QByteArray& bytes)
{
    return run(line, bytes, noFloor, [] {});
}

bool EditReference::flush(QByteArray& line)
{
    return settle(line);
}

bool EditReference::flush(QString& line)
{
    return settle(line);
}

// The waiting bytes belong at the cursor, so they are written before it goes back to the end.
template <typename Line> bool EditReference::settle(Line& line)
{
    const QByteArray waiting = std::exchange(waiting_, {});
    for (const char byte : waiting)
        write(line, byte);
    cursor_ = -1;
    parser_.endLine();
    return !waiting.isEmpty();
}

// Overwrites rather than inserts: on "abcd" with the cursor at 1, X gives "aXcd" and cursor 2.
// Writing at 3 reaches the end, which is stored as -1 so that the cursor follows the line if it
// grows.
template <typename Line> void EditReference::write(Line& line, char byte)
{
    parser_.feed(static_cast<unsigned char>(byte));
    const qsizetype at = cursor_ < 0 ? line.size() : cursor_;
    put(line, at, byte);
    cursor_ = at + 1 >= line.size() ? -1 : at + 1;
}

template <typename Line>
bool EditReference::run(Line& line, const QByteArray& bytes, const Floor& floor,
                        const std::function<void()>& beforeCut)
{
    // Latin-1 maps each byte to one character and back, so match lengths are byte counts and
    // nothing is lost.
    const QString data = QString::fromLatin1(std::exchange(waiting_, {}) + bytes);
    bool wrote = false;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const qsizetype at = cursor_ < 0 ? line.size() : cursor_;
        const char byte = char(data[i].unicode());
        if (byte == '\b') {
            const qsizetype to = std::max(floor(line.size()), at - 1);
            cursor_ = to == line.size() ? -1 : to;
            continue;
        }
        // Inside a sequence a BEL is part of it and is written; elsewhere it leaves no trace.
        if (byte == '\a' && !parser_.inSequence())
            continue;
        if (byte == '\x1b') {
            const QRegularExpressionMatch match = kEdit.match(QStringView(data).sliced(i));
            const int count = match.captured(1).toInt();
            const QChar kind = match.hasMatch() ? match.captured(2).at(0) : QChar();
            // A missing count reads as 0, and moves treat 0 as 1. Only ESC [ K and ESC [ 0 K
            // erase; ESC [ 2 K falls through and is written as ordinary bytes.
            if (kind == u'D' || kind == u'C' || (kind == u'K' && count == 0)) {
                parser_.endLine();
                qsizetype to = at;
                if (kind == u'D')
                    to = std::max(floor(line.size()), at - std::max(count, 1));
                else if (kind == u'C')
                    to = std::min(at + std::max(count, 1), line.size() + kMaxPastEnd);
                else if (at < line.size()) {
                    beforeCut();
                    line.truncate(at);
                }
                cursor_ = to == line.size() ? -1 : to;
                i += match.capturedLength() - 1;
                continue;
            }
            // ESC [ 1 2 at the block's end waits, and a following 4D makes it a move of 124. ESC [
            // 1 2 m can no longer become an edit, so it is written at once.
            if (kEditStart.match(QStringView(data).sliced(i)).hasMatch()) {
                waiting_ = data.sliced(i).toLatin1();
                break;
            }
        }
        write(line, byte);
        wrote = true;
    }
    return wrote;
}
