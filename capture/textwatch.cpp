#include "capture/textwatch.h"

bool TextWatch::feed(QByteArrayView block)
{
    if (found_)
        return true;
    // Only the tail of what came before can begin a match that ends in this block.
    QByteArray seen = tail_;
    seen.append(block);
    found_ = seen.contains(text_);
    tail_ = seen.right(text_.size() - 1);
    return found_;
}
