/*
 * Keeps the whole log in one string and counts scroll requests.
 */
#include "terminal/logmodel.h"

#include "terminal/logtext.h"

namespace
{
constexpr QStringView kLineBreak = u"\r\n";
}

void LogModel::addLine(const QString& line)
{
    // After an open "ab", adding "x" gives "ab\r\nx", left open; an empty log gets "x\r\n".
    if (text_.isEmpty() || text_.endsWith(kLineBreak)) {
        text_ += line;
        text_ += kLineBreak;
    } else {
        text_ += kLineBreak;
        text_ += line;
    }
}

void LogModel::appendText(const QByteArray& bytes)
{
    text_ += logTextFromBytes(bytes);
}

void LogModel::scrollToEnd()
{
    ++scrollCount_;
}

void LogModel::clear()
{
    text_.clear();
}
