#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The commands sent from the send line, for Up and Down to bring back. Each command is kept once,
// where it was last sent: sending an older one again moves it to the newest, so that the commands
// in use stay a key or two away and the places hold different commands. A walk keeps what was
// being typed (the draft) and gives it back after the newest; a command edited while shown stays
// as it was sent.
class SendHistory
{
public:
    static constexpr qsizetype kLimit = 200;

    // Oldest first.
    QStringList entries() const { return entries_; }
    // Empty entries and repeats are dropped (the newer kept), and all but the newest kLimit; the
    // next walk starts at the draft.
    void setEntries(const QStringList& entries);
    // Keeps text as the newest and starts the next walk at the draft; false where the entries
    // stay as they were (an empty text, or the newest again).
    bool add(const QString& text);
    // What to show one step older or newer, given what is shown now; nothing past the oldest,
    // or newer than the draft.
    std::optional<QString> older(const QString& shown);
    std::optional<QString> newer();

private:
    QStringList entries_;
    // Where the walk is: an entry, or entries_.size() for the draft.
    qsizetype position_ = 0;
    QString draft_;
};
