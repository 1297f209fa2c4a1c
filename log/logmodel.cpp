#include "log/logmodel.h"

#include "log/logtext.h"

namespace
{
constexpr QStringView kLineBreak = u"\r\n";
}

void LogModel::addLine(const QString& line, LineTime /*time*/)
{
    text_ += lineText(line, text_.isEmpty() || text_.endsWith(kLineBreak));
}

void LogModel::appendText(const QByteArray& bytes, LineTime /*time*/)
{
    text_ += logTextFromBytes(bytes);
}

void LogModel::endLine()
{
    if (!text_.isEmpty() && !text_.endsWith(kLineBreak))
        text_ += kLineBreak;
}

void LogModel::scrollToEnd()
{
    ++scrollCount_;
}

void LogModel::clear()
{
    text_.clear();
}
