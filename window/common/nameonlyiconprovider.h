#pragma once

#include <QFileIconProvider>

// Icons and type names for a file dialog from a file's name and kind alone. Qt's own provider
// reads a file's first bytes to tell its type, on the window thread; a special file whose read
// never returns (/proc/kmsg, a FIFO behind a symbolic link, a hung network mount) would then
// freeze the window for good. Used from the window thread and the dialog's gatherer thread.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    NameOnlyIconProvider();

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
