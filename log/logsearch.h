#pragma once

#include "log/linestore.h"
#include "log/logposition.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// Finds a text in the log, within single lines. The list of every match is built by a scan that
// runs in slices of bounded time from the oldest line on, so a full log never stalls the window;
// what arrives or is dropped while it runs is taken into account by storeChanged(). While escape
// sequences are hidden, it finds the text as it shows: a match may span a hidden sequence.
class LogSearch
{
public:
    void setQuery(const QString& text, bool matchCase);
    // Whether the bytes of escape sequences are left out of the text searched; starts anew.
    void setSequencesHidden(bool hidden);
    // Whether there is something to look for: a query that Windows-1251 can spell.
    bool isActive() const { return !pattern_.isEmpty(); }
    qsizetype length() const { return pattern_.size(); }

    // Where matches start and end in line id, in its columns, for drawing them.
    std::vector<std::pair<qsizetype, qsizetype>> matchesIn(const LineStore& store,
                                                           std::uint64_t id) const;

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
    // The offsets of matches in text.
    std::vector<qsizetype> startsIn(QByteArrayView text) const;
    void restart();

    QByteArray pattern_; // folded unless matchCase_
    bool matchCase_ = false;
    bool sequencesHidden_ = true;
    std::deque<LogPosition> matches_;
    std::uint64_t scannedEnd_ = 0; // the first line not yet scanned
    bool lastLineScanned_ = false; // the open last line is scanned, and may still grow
    mutable std::string folded_;
    mutable QByteArray shown_;
    mutable std::vector<qsizetype> shownColumns_;
};
