#include "log/linerecords.h"

#include <algorithm>
#include <bit>

LineRecords::LineRecords(std::size_t blockSize)
    : shift_(unsigned(std::bit_width(std::bit_ceil(std::max<std::size_t>(blockSize, 1))) - 1))
{
}

void LineRecords::push_back(const Record& record)
{
    if (first_ + size_ == blocks_.size() << shift_) {
        if (!spare_)
            spare_ = std::make_shared_for_overwrite<Record[]>(blockSize());
        blocks_.push_back(std::move(spare_));
    }
    slot(first_ + size_) = record;
    ++size_;
}

void LineRecords::pop_front()
{
    --size_;
    if (++first_ == blockSize()) {
        release(blocks_.front());
        blocks_.pop_front();
        first_ = 0;
    }
}

void LineRecords::clear()
{
    for (Block& block : blocks_)
        release(block);
    blocks_.clear();
    first_ = 0;
    size_ = 0;
}

// A block a snapshot still reads goes when the snapshot does.
void LineRecords::release(Block& block)
{
    if (!spare_ && block.use_count() == 1)
        spare_ = std::move(block);
}

// The blocks before the last record's are frozen and shared; the last record's block is copied as
// far as the snapshot reaches, since that record and the slots after it are still written.
LineRecords LineRecords::snapshot(std::size_t first, std::size_t count) const
{
    LineRecords copy(blockSize());
    if (count == 0)
        return copy;
    const std::size_t begin = first_ + first, end = begin + count;
    const std::size_t firstBlock = begin >> shift_, endBlock = ((end - 1) >> shift_) + 1;
    const std::size_t lastBlock = (first_ + size_ - 1) >> shift_;
    const auto blockAt = [this](std::size_t index) {
        return blocks_.begin() + std::ptrdiff_t(index);
    };
    copy.blocks_.assign(blockAt(firstBlock), blockAt(std::min(endBlock, lastBlock)));
    if (endBlock > lastBlock) {
        Block own = std::make_shared_for_overwrite<Record[]>(blockSize());
        std::copy_n(blocks_[lastBlock].get(), ((end - 1) & (blockSize() - 1)) + 1, own.get());
        copy.blocks_.push_back(std::move(own));
    }
    copy.first_ = begin & (blockSize() - 1);
    copy.size_ = count;
    return copy;
}
