#pragma once

#include "terminal/linestore.h"
#include "terminal/logposition.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// Finds a text in the log, within single lines. The list of every match is built by a scan that
// runs in slices of bounded time from the oldest line on, so a full log never stalls the window;
// what arrives or is dropped while it runs is taken into account by storeChanged().
class LogSearch
{
public:
    void setQuery(const QString& text, bool matchCase);
    // Whether there is something to look for: a query that Windows-1251 can spell.
    bool isActive() const { return !pattern_.isEmpty(); }
    qsizetype length() const { return pattern_.size(); }

    // The columns where matches start in one line, for drawing them.
    std::vector<qsizetype> matchesIn(QByteArrayView line) const;

    // Scans on for about budget; returns whether the whole log is scanned.
    bool scan(const LineStore& store, std::chrono::microseconds budget);
    bool isComplete(const LineStore& store) const;
    // To be called after lines are appended, continued, dropped or cleared.
    void storeChanged(const LineStore& store);

    std::size_t count() const { return matches_.size(); }
    // The number of matches before at.
    std::size_t indexOf(LogPosition at) const;
    // The first match after at (or before it, going back), wrapping around; scans as far as needed.
    std::optional<LogPosition> next(const LineStore& store, LogPosition at);
    std::optional<LogPosition> previous(const LineStore& store, LogPosition at);

private:
    void scanLine(const LineStore& store, std::uint64_t id);

    QByteArray pattern_; // folded unless matchCase_
    bool matchCase_ = false;
    std::deque<LogPosition> matches_;
    std::uint64_t scannedEnd_ = 0; // the first line not yet scanned
    bool lastLineScanned_ = false; // the open last line is scanned, and may still grow
    mutable std::string folded_;
};
