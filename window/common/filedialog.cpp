#include "window/common/filedialog.h"

#include "window/common/nameonlyiconprovider.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLayout>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

namespace
{
// One for every dialog, never destroyed: a dialog's gatherer thread may still use it after the
// dialog is gone.
NameOnlyIconProvider* sharedIconProvider()
{
    static auto* provider = new NameOnlyIconProvider;
    return provider;
}

// The columns of QFileSystemModel.
enum Column { kSize = 1, kType = 2, kDate = 3 };

// What the columns after the name show at their widest, or for the files a log or a record is
// kept in, in the locale's words and digits: before a folder is listed and for files not in view.
QStringList widestTexts(int column)
{
    const QLocale locale = QLocale::system();
    if (column == kType) {
        const QMimeDatabase types;
        QStringList names;
        for (const char* type : {"text/plain", "text/x-log", "application/octet-stream"})
            names.append(types.mimeTypeForName(QString::fromLatin1(type)).comment());
        return names;
    }
    if (column == kSize) {
        QStringList sizes;
        for (qint64 unit = 1; unit <= qint64(1) << 40; unit <<= 10)
            sizes.append(locale.formattedDataSize(1023 * unit + unit / 2));
        return sizes;
    }
    if (column == kDate)
        return {
            locale.toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58)), QLocale::ShortFormat)};
    return {};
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
    if (auto* model = findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::directoryLoaded, this, &FileDialog::fitColumns);
}

QString FileDialog::suggestedPath(const QDateTime& at)
{
    return QDir::home().filePath(
        QStringLiteral("quellon-%1.log").arg(at.toString(QStringLiteral("yyyyMMdd-HHmm"))));
}

void FileDialog::setVisible(bool visible)
{
    // Before QDialog centres the dialog over its window, by the size it has then.
    if (visible && !isVisible()) {
        ensurePolished();
        if (layout())
            layout()->activate();
        fitColumns();
    }
    QFileDialog::setVisible(visible);
}

void FileDialog::fitColumns()
{
    QAbstractItemView* view = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || viewMode() != QFileDialog::Detail)
        return;
    QHeaderView* header = static_cast<QTreeView*>(view)->header();
    const QFontMetrics metrics(view->font());
    // What an item view's delegate puts on either side of a text.
    const int padding =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    int wanted = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (column > 0) {
            int width = std::max({header->sectionSize(column), header->sectionSizeHint(column),
                                  view->sizeHintForColumn(column)});
            for (const QString& text : widestTexts(column))
                width = std::max(width, metrics.horizontalAdvance(text) + padding);
            header->resizeSection(column, width);
        }
        if (!header->isSectionHidden(column))
            wanted += header->sectionSize(column);
    }
    // Room for the scroll bar a long folder brings.
    const int room = view->contentsRect().width() - view->verticalScrollBar()->sizeHint().width();
    if (wanted <= room)
        return;
    const int widest = screen()->availableGeometry().width() - (frameGeometry().width() - width());
    const int grown = std::min(width() + wanted - room, widest) - width();
    resize(width() + grown, height());
    // Once on the screen, it grows on both sides, staying centred over its window.
    if (isVisible())
        move(x() - grown / 2, y());
}
