/*
 * Keeps marked line ids in one ascending vector without duplicates, the order on which each binary
 * search here relies. toggle() preserves it by replacing the whole range at its sorted position,
 * and dropBefore() by cutting only from the front.
 */
#include "log/markedlines.h"

#include <algorithm>
#include <iterator>
#include <numeric>

void MarkedLines::toggle(std::uint64_t first, std::uint64_t last)
{
    const auto from = std::lower_bound(ids_.begin(), ids_.end(), first);
    const auto to = std::upper_bound(from, ids_.end(), last);
    // Being sorted and unique, the range is fully marked exactly when it holds as many ids as it
    // has lines. With 3, 4 and 6 marked, toggling 3 to 5 finds two of three, so 5 is added. first
    // must not exceed last.
    if (std::uint64_t(to - from) == last - first + 1) {
        ids_.erase(from, to);
        return;
    }
    // In place, so that marking one line at the end, the usual case, moves nothing.
    const auto at = ids_.erase(from, to);
    const auto inserted = ids_.insert(at, last - first + 1, 0);
    std::iota(inserted, inserted + std::ptrdiff_t(last - first + 1), first);
}

std::optional<std::uint64_t> MarkedLines::next(std::uint64_t from) const
{
    if (ids_.empty())
        return std::nullopt;
    const auto after = std::upper_bound(ids_.begin(), ids_.end(), from);
    return after != ids_.end() ? *after : ids_.front();
}

std::optional<std::uint64_t> MarkedLines::previous(std::uint64_t from) const
{
    if (ids_.empty())
        return std::nullopt;
    const auto at = std::lower_bound(ids_.begin(), ids_.end(), from);
    return at != ids_.begin() ? *std::prev(at) : ids_.back();
}

void MarkedLines::dropBefore(std::uint64_t firstId)
{
    ids_.erase(ids_.begin(), std::lower_bound(ids_.begin(), ids_.end(), firstId));
}

bool MarkedLines::contains(std::uint64_t id) const
{
    return std::binary_search(ids_.begin(), ids_.end(), id);
}
