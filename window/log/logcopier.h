#pragma once

#include "log/linecells.h"
#include "log/linestore.h"

#include <QClipboard>
#include <QObject>
#include <memory>

// Puts a part of the log on the clipboard as copy gives it, with what shows beside its lines. A
// few screens go at once; for more the window only takes a snapshot of the store, the text is
// built on a thread of the pool, and the clipboard, taken at once, has it when it is ready.
class LogCopier : public QObject
{
    Q_OBJECT
public:
    // Up to this much is built at once: a few screens take well under a millisecond.
    static constexpr std::size_t kImmediateBytes = 256 * 1024;
    static constexpr std::uint64_t kImmediateLines = 10'000;

    explicit LogCopier(QObject* parent = nullptr) : QObject(parent) {}
    // Waits for a text still being built: it reads the snapshot.
    ~LogCopier() override;

    // The text as copy gives it: with the times and a hex row's characters where they show, and
    // without the bytes of escape sequences where withoutSequences.
    void copy(const LineStore& store, LogPosition from, LogPosition to, ShownColumns shown,
              bool withoutSequences, QClipboard::Mode mode = QClipboard::Clipboard);
    bool isBuilding() const { return building_ > 0; }

signals:
    // A text is built off the window ("Копирование…"), and then it is ready.
    void buildStarted();
    void buildFinished();

private:
    static bool isSmall(const LineStore& store, LogPosition from, LogPosition to);

    int building_ = 0;
};
