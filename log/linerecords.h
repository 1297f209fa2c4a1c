#pragma once

#include "log/linetime.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

// The records of the log's lines (what the store keeps of each besides its bytes) in a ring of
// fixed-size blocks: index, append and drop of the oldest are O(1). Only the last record and the
// free slots after it are ever written, so every block before the last record's is frozen: a
// snapshot shares those and copies the last one, and a block goes back into use only when nothing
// else holds it. A snapshot must end on the thread that owns the ring it was taken from.
class LineRecords
{
public:
    struct Record {
        std::uint32_t start;       // the low 32 bits of the byte address
        std::uint32_t lengthFlags; // length and flags
        LineTime time;
        std::uint32_t cells; // the width in cells
        std::uint16_t attrs; // the colours at the line's start, packed
    };

    static constexpr std::size_t kDefaultBlockSize = 4096;

    // A block is a power of two records long; a small one lets a test reach block ends.
    explicit LineRecords(std::size_t blockSize = kDefaultBlockSize);

    std::size_t size() const { return size_; }
    std::size_t blockSize() const { return std::size_t(1) << shift_; }
    const Record& operator[](std::size_t index) const { return slot(first_ + index); }
    const Record& front() const { return slot(first_); }
    const Record& back() const { return slot(first_ + size_ - 1); }
    Record& back() { return slot(first_ + size_ - 1); }

    void push_back(const Record& record);
    void pop_front();
    void clear();

    // The records from index first on, count of them, as they are now, for reading on another
    // thread while this ring goes on.
    LineRecords snapshot(std::size_t first, std::size_t count) const;

private:
    using Block = std::shared_ptr<Record[]>;

    Record& slot(std::size_t at) const
    {
        return blocks_[at >> shift_][std::ptrdiff_t(at & (blockSize() - 1))];
    }
    // Keeps a block no one else holds for the next push: one spare is enough.
    void release(Block& block);

    unsigned shift_;
    std::deque<Block> blocks_;
    Block spare_;
    std::size_t first_ = 0; // the first record's slot in blocks_.front()
    std::size_t size_ = 0;
};
