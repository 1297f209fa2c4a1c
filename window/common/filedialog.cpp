#include "window/common/filedialog.h"

#include "window/common/nameonlyiconprovider.h"

#include <QDir>

namespace
{
// One for every dialog, never destroyed: a dialog's gatherer thread may still use it after the
// dialog is gone.
NameOnlyIconProvider* sharedIconProvider()
{
    static auto* provider = new NameOnlyIconProvider;
    return provider;
}
} // namespace

FileDialog::FileDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title)
{
    // Some native dialogs warn about overwriting even where the file is appended to, and read
    // what they list as they like.
    setOption(QFileDialog::DontUseNativeDialog);
    setIconProvider(sharedIconProvider());
    // FIFOs and devices listed too: a record may go into a pipe that another program reads.
    setFilter(filter() | QDir::System);
}

QString FileDialog::suggestedPath(const QDateTime& at)
{
    return QDir::home().filePath(
        QStringLiteral("quellon-%1.log").arg(at.toString(QStringLiteral("yyyyMMdd-HHmm"))));
}
