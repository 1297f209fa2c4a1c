#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Watches a stream of blocks for a byte sequence, also where it is split across blocks.
class TextWatch
{
public:
    // text must not be empty.
    explicit TextWatch(QByteArray text) : text_(std::move(text)) {}

    // Whether text has appeared by the end of block (once true, stays true).
    bool feed(QByteArrayView block);
    bool found() const { return found_; }

private:
    const QByteArray text_;
    QByteArray tail_; // the last bytes seen, shorter than text_
    bool found_ = false;
};
