#include "log/markedlines.h"

#include <algorithm>
#include <iterator>

void MarkedLines::toggle(std::uint64_t first, std::uint64_t last)
{
    const auto from = std::lower_bound(ids_.begin(), ids_.end(), first);
    const auto to = std::upper_bound(from, ids_.end(), last);
    if (std::uint64_t(to - from) == last - first + 1) {
        ids_.erase(from, to);
        return;
    }
    // The marks before the range, the whole range, the marks after it.
    std::vector<std::uint64_t> merged;
    merged.reserve(std::size_t(from - ids_.begin()) + (last - first + 1) +
                   std::size_t(ids_.end() - to));
    merged.insert(merged.end(), ids_.begin(), from);
    for (std::uint64_t id = first; id <= last; ++id)
        merged.push_back(id);
    merged.insert(merged.end(), to, ids_.end());
    ids_ = std::move(merged);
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
