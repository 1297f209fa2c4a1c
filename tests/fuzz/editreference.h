#pragma once

#include "log/ansiparser.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <functional>

// A terminal's editing of its line worked out a second way, for the fuzzer's references: the
// received bytes, with what an earlier block left unfinished in front, are matched against the
// patterns of the edits (ESC [ n D, ESC [ n C, ESC [ K with n of up to four digits; BS; BEL
// outside a string) at each ESC; a match's start at a block's end waits for the next block. The
// cursor is a place on the line, which spaces reach when something is written past its end.
class EditReference
{
public:
    static constexpr qsizetype kMaxPastEnd = 1000;
    // The first place the cursor may take on a line of that many bytes.
    using Floor = std::function<qsizetype(qsizetype length)>;

    // One line's bytes of a block (no breaks in them), edited into line, which holds bytes or
    // decoded characters; beforeCut is called before an erase shortens the line. True when
    // something was written on it.
    bool edit(QByteArray& line, const QByteArray& bytes, const Floor& floor,
              const std::function<void()>& beforeCut);
    bool edit(QString& line, const QByteArray& bytes);
    // At a break or a line added whole: what waits goes onto the line as it is, and the cursor
    // back to its end.
    bool flush(QByteArray& line);
    bool flush(QString& line);
    void clear() { *this = EditReference(); }

private:
    template <typename Line>
    bool run(Line& line, const QByteArray& bytes, const Floor& floor,
             const std::function<void()>& beforeCut);
    template <typename Line> void write(Line& line, char byte);
    template <typename Line> bool settle(Line& line);

    QByteArray waiting_;
    qsizetype cursor_ = -1; // -1: at the line's end
    AnsiParser parser_;     // over what was written, for BEL
};
