#include "log/logsearch.h"

#include "log/windows1251.h"

#include <algorithm>

void LogSearch::setQuery(const QString& text, bool matchCase)
{
    matchCase_ = matchCase;
    // A character the code page has no byte for cannot be in the log: such a query finds nothing.
    pattern_ = windows1251Bytes(text);
    if (pattern_.size() != text.size())
        pattern_.clear();
    if (!matchCase_)
        for (char& byte : pattern_)
            byte = char(windows1251::folded(static_cast<unsigned char>(byte)));
    restart();
}

void LogSearch::setSequencesHidden(bool hidden)
{
    sequencesHidden_ = hidden;
    restart();
}

void LogSearch::restart()
{
    matches_.clear();
    scannedEnd_ = 0;
    lastLineScanned_ = false;
}

std::vector<std::pair<qsizetype, qsizetype>> LogSearch::matchesIn(const LineStore& store,
                                                                  std::uint64_t id) const
{
    std::vector<std::pair<qsizetype, qsizetype>> found;
    const QByteArrayView line = store.line(id);
    if (!sequencesHidden_ || !store.hasEscape(id)) {
        for (const qsizetype at : startsIn(line))
            found.emplace_back(at, at + pattern_.size());
        return found;
    }
    // The line as it shows, and the column each byte of it comes from.
    shown_.resize(0);
    shownColumns_.clear();
    AnsiParser parser = store.startParser(id);
    for (qsizetype column = 0; column < line.size(); ++column) {
        if (parser.feed(static_cast<unsigned char>(line[column]))) {
            shown_.append(line[column]);
            shownColumns_.push_back(column);
        }
    }
    for (const qsizetype at : startsIn(shown_)) {
        const qsizetype last = at + pattern_.size() - 1;
        found.emplace_back(shownColumns_[std::size_t(at)], shownColumns_[std::size_t(last)] + 1);
    }
    return found;
}

std::vector<qsizetype> LogSearch::startsIn(QByteArrayView line) const
{
    std::vector<qsizetype> found;
    if (pattern_.isEmpty())
        return found;
    if (!matchCase_) {
        folded_.resize(std::size_t(line.size()));
        const unsigned char* const fold = windows1251::foldTable();
        std::transform(line.begin(), line.end(), folded_.begin(),
                       [fold](char byte) { return char(fold[static_cast<unsigned char>(byte)]); });
        line = QByteArrayView(folded_.data(), qsizetype(folded_.size()));
    }
    for (qsizetype at = line.indexOf(pattern_); at >= 0;
         at = line.indexOf(pattern_, at + pattern_.size()))
        found.push_back(at);
    return found;
}

void LogSearch::scanLine(const LineStore& store, std::uint64_t id)
{
    for (const auto& [from, to] : matchesIn(store, id))
        matches_.push_back({id, from});
}

bool LogSearch::scan(const LineStore& store, std::chrono::microseconds budget)
{
    if (!isActive())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    scannedEnd_ = std::max(scannedEnd_, store.firstId());
    // The clock is read every few lines only: a line takes well under a microsecond.
    constexpr int kLinesPerLook = 256;
    while (scannedEnd_ < store.endId()) {
        for (int i = 0; i < kLinesPerLook && scannedEnd_ < store.endId(); ++i)
            scanLine(store, scannedEnd_++);
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    lastLineScanned_ = scannedEnd_ == store.endId();
    return lastLineScanned_;
}

bool LogSearch::isComplete(const LineStore& store) const
{
    return !isActive() || (lastLineScanned_ && scannedEnd_ == store.endId());
}

void LogSearch::storeChanged(const LineStore& store)
{
    // The line that was open when it was scanned may have grown since: it is scanned again.
    if (lastLineScanned_) {
        --scannedEnd_;
        lastLineScanned_ = false;
        while (!matches_.empty() && matches_.back().line >= scannedEnd_)
            matches_.pop_back();
    }
    while (!matches_.empty() && matches_.front().line < store.firstId())
        matches_.pop_front();
    scannedEnd_ = std::clamp(scannedEnd_, store.firstId(), store.endId());
}

std::size_t LogSearch::indexOf(LogPosition at) const
{
    return std::size_t(std::lower_bound(matches_.begin(), matches_.end(), at) - matches_.begin());
}

std::optional<LogPosition> LogSearch::next(const LineStore& store, LogPosition at)
{
    // Ahead of the scan there may be a nearer match than the first: scan until one shows.
    while (indexOf({at.line, at.column + 1}) == matches_.size() && !isComplete(store))
        scan(store, std::chrono::milliseconds(4));
    if (matches_.empty())
        return std::nullopt;
    const std::size_t after = indexOf({at.line, at.column + 1});
    return after < matches_.size() ? matches_[after] : matches_.front();
}

std::optional<LogPosition> LogSearch::previous(const LineStore& store, LogPosition at)
{
    // Going back from the newest lines wraps to the last match, which needs the whole scan.
    const std::size_t before = indexOf(at);
    if (before > 0)
        return matches_[before - 1];
    while (!isComplete(store))
        scan(store, std::chrono::milliseconds(4));
    if (matches_.empty())
        return std::nullopt;
    return matches_.back();
}
