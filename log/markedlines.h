#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The lines the user marked, by their LineStore ids. A sorted vector: eight bytes a mark, so even a
// million marks take 8 MB (a std::set would take five times that), lookups are binary searches,
// and the dropped oldest lines' marks leave from its front in one erase.
class MarkedLines
{
public:
    // Unmarks first to last when every one of them is marked; otherwise marks them all, so that
    // the same range toggled twice is as it was.
    void toggle(std::uint64_t first, std::uint64_t last);
    // The nearest mark after (before) from; past the last (first) mark it goes round to the first
    // (last), as editors' bookmarks do. None without marks.
    std::optional<std::uint64_t> next(std::uint64_t from) const;
    std::optional<std::uint64_t> previous(std::uint64_t from) const;
    // After the store dropped the lines before firstId: their marks go with them.
    void dropBefore(std::uint64_t firstId);
    void clear() { ids_.clear(); }

    bool contains(std::uint64_t id) const;
    bool isEmpty() const { return ids_.empty(); }
    // Every marked id, in order.
    const std::vector<std::uint64_t>& ids() const { return ids_; }

private:
    std::vector<std::uint64_t> ids_;
};
