/*
 * Keeps the sent commands oldest first, with position_ walking over them and one place past the
 * end standing for the draft. Loading and adding both put the walk back there.
 */
#include "send/sendhistory.h"

#include <QSet>

void SendHistory::setEntries(const QStringList& entries)
{
    entries_.clear();
    QSet<QString> kept;
    // Going from the newest back lets the newer copy win and the limit drop the oldest: a, b, a
    // becomes b, a.
    for (auto entry = entries.crbegin(); entry != entries.crend() && kept.size() < kLimit;
         ++entry) {
        if (!entry->isEmpty() && !kept.contains(*entry)) {
            kept.insert(*entry);
            entries_.prepend(*entry);
        }
    }
    position_ = entries_.size();
    draft_.clear();
}

bool SendHistory::add(const QString& text)
{
    const bool changed = !text.isEmpty() && (entries_.isEmpty() || entries_.last() != text);
    if (changed) {
        entries_.removeOne(text);
        entries_.append(text);
        if (entries_.size() > kLimit)
            entries_.removeFirst();
    }
    position_ = entries_.size();
    draft_.clear();
    return changed;
}

std::optional<QString> SendHistory::older(const QString& shown)
{
    if (position_ == 0)
        return std::nullopt;
    // Only the step off the draft saves it; later steps show entries, which must not overwrite it.
    if (position_ == entries_.size())
        draft_ = shown;
    return entries_.at(--position_);
}

std::optional<QString> SendHistory::newer()
{
    if (position_ == entries_.size())
        return std::nullopt;
    return ++position_ == entries_.size() ? draft_ : entries_.at(position_);
}
