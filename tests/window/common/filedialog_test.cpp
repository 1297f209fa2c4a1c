/*
 * Opens FileDialog on temporary folders and checks what it lists, how wide it starts and which
 * language it speaks. BlockingFolder supplies files that would hang a reader: a timer beats on the
 * thread that runs the dialog, while a second thread watches those beats and the lease and leaves
 * its findings in atomic flags for the test to read. The tests wait through QTest, which keeps
 * events running while the model fills. Those on Russian texts install the translator before they
 * build their dialog.
 */
#include "window/common/filedialog.h"
#include "window/qttranslations.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{

// A folder of files whose contents cannot be read without waiting for good: a FIFO nobody
// writes (its open waits), a FIFO held open that stays empty (its read waits), and a regular
// file under a write lease (an open for reading waits until the lease is let go, as a read of
// /proc/kmsg waits). A watcher on a thread of its own notices an open of the leased file, and
// a window thread that stops taking events; it then lets everything go, so that the test ends.
class BlockingFolder
{
public:
    BlockingFolder()
    {
        // SIGIO's default action ends the process, so it has to be ignored before the lease is
        // taken.
        previousIo_ = std::signal(SIGIO, SIG_IGN); // what a lease holder is told of an open
        mkfifo(name("fifo").constData(), 0600);
        mkfifo(name("stream").constData(), 0600);
        // Opened for both directions, the FIFO has a writer from now on, so a later open for
        // reading succeeds at once and its read waits instead of meeting the end of the file.
        streamHolder_ = ::open(name("stream").constData(), O_RDWR | O_NONBLOCK);
        QFile leased(QString::fromUtf8(name("leased")));
        leased.open(QIODevice::WriteOnly);
        leased.write("content that must not be read\n");
        // A write lease is granted only while no other descriptor has the file open, so this one
        // goes first.
        leased.close();
        leaseHolder_ = ::open(name("leased").constData(), O_RDWR);
        leaseTaken_ = fcntl(leaseHolder_, F_SETLEASE, F_WRLCK) == 0;
        // The timer belongs to the thread that builds the folder, so beats_ grows only while that
        // thread handles events.
        heartbeat_.setInterval(20);
        QObject::connect(&heartbeat_, &QTimer::timeout, [this] { ++beats_; });
        heartbeat_.start();
        watcher_ = std::thread([this] { watch(); });
    }
    ~BlockingFolder()
    {
        // The watcher uses both descriptors, so it is stopped and joined before they are closed.
        done_ = true;
        watcher_.join();
        ::close(leaseHolder_);
        ::close(streamHolder_);
        std::signal(SIGIO, previousIo_);
    }

    QString path() const { return dir_.path(); }
    bool ready() const { return streamHolder_ >= 0 && leaseTaken_; }
    bool leasedFileOpened() const { return leaseBroken_; }
    bool windowThreadStuck() const { return stuck_; }

private:
    QByteArray name(const char* file) const
    {
        return QFile::encodeName(dir_.filePath(QString::fromLatin1(file)));
    }
    void watch()
    {
        int lastBeats = beats_;
        auto lastBeat = std::chrono::steady_clock::now();
        while (!done_) {
            std::this_thread::sleep_for(10ms);
            // While an open waits, F_GETLEASE already reports the type the lease must drop to:
            // F_RDLCK for an open that only reads. Unlocking then lets that open through. A lease
            // never taken looks broken too, so ready() has to hold before leasedFileOpened() tells
            // anything.
            if (fcntl(leaseHolder_, F_GETLEASE) != F_WRLCK && !leaseBroken_.exchange(true))
                fcntl(leaseHolder_, F_SETLEASE, F_UNLCK);
            const auto now = std::chrono::steady_clock::now();
            if (beats_ != lastBeats) {
                lastBeats = beats_;
                lastBeat = now;
            } else if (now - lastBeat > 10s && !stuck_.exchange(true)) {
                // Ten seconds without a beat are some 500 missed at 20 ms each; the exchange lets
                // this run only once.
                rescue();
            }
        }
    }
    // Gives whatever waits on the FIFOs something to end its wait with.
    void rescue()
    {
        // Without blocking, this open succeeds only if a reader holds the FIFO or waits in its own
        // open; otherwise it fails at once and nobody needs freeing here.
        const int writer = ::open(name("fifo").constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            (void)!::write(writer, "x", 1);
            ::close(writer);
        }
        (void)!::write(streamHolder_, "x", 1);
    }

    QTemporaryDir dir_;
    void (*previousIo_)(int) = nullptr;
    int streamHolder_ = -1;
    int leaseHolder_ = -1;
    bool leaseTaken_ = false;
    QTimer heartbeat_;
    std::atomic<int> beats_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> leaseBroken_{false};
    std::atomic<bool> stuck_{false};
    std::thread watcher_;
};

QFileSystemModel* modelOf(const QFileDialog& dialog)
{
    return dialog.findChild<QFileSystemModel*>();
}

// Whether the dialog lists every file with its type, as its detail view shows them.
bool listsWithTypes(const QFileDialog& dialog, int files)
{
    const QFileSystemModel* model = modelOf(dialog);
    const QModelIndex folder = model->index(dialog.directory().path());
    if (model->rowCount(folder) != files)
        return false;
    // The model works in the background and a row can come before its type (column 2), so callers
    // poll until both are there.
    for (int row = 0; row < files; ++row) {
        if (model->index(row, 2, folder).data().toString().isEmpty())
            return false;
    }
    return true;
}

TEST(FileDialogTest, ListsSpecialFilesWithoutReadingThem)
{
    BlockingFolder folder;
    ASSERT_TRUE(folder.ready()) << "no FIFO or no lease here: " << std::strerror(errno);
    for (const auto view : {QFileDialog::Detail, QFileDialog::List}) {
        FileDialog dialog(nullptr, QStringLiteral("test"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setViewMode(view);
        dialog.setDirectory(folder.path());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(QTest::qWaitFor([&] { return listsWithTypes(dialog, 3); }, 10'000))
            << "the folder was not listed with its types";
        // Typing a name completes it from the same folder.
        dialog.findChild<QLineEdit*>()->setText(folder.path() + QStringLiteral("/le"));
        // Events keep running here, so the timer still beats, and the watcher gets up to thirty
        // looks at the lease, 10 ms apart.
        QTest::qWait(300);
        // Neither flag is ever lowered, so one raised in the Detail pass fails the List pass as
        // well.
        EXPECT_FALSE(folder.windowThreadStuck()) << "the window thread waited on a special file";
        EXPECT_FALSE(folder.leasedFileOpened()) << "the dialog opened a file to read its type";
    }
}

// In Russian, where the headers and the sizes are longest: every column after the name shows its
// header and what it lists whole, and all of them fit in the view, on the screen.
TEST(FileDialogTest, OpensWideEnoughForTheSizeTypeAndDateOfItsFiles)
{
    // The deleter takes the translator out even when an assertion ends the test early, so later
    // tests do not run in Russian. Declared before the dialog, it outlives it.
    const std::unique_ptr<QTranslator, void (*)(QTranslator*)> russian(
        installQtTranslations(QLocale(QLocale::Russian, QLocale::Russia)),
        [](QTranslator* translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        });
    ASSERT_NE(russian, nullptr) << "Qt's Russian translation was not found";
    QTemporaryDir folder;
    const std::pair<const char*, qsizetype> files[] = {{"sample.log", 64},
                                                       {"большой-лог.txt", 123456}};
    for (const auto& [name, size] : files) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("logs")));
    FileDialog dialog(nullptr, QStringLiteral("test"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(folder.path());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listsWithTypes(dialog, 3); }, 10'000));
    QApplication::processEvents();

    const auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    const QHeaderView* header = view->header();
    const QFileSystemModel* model = modelOf(dialog);
    const QModelIndex root = model->index(folder.path());
    const int headerMargins =
        2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int sections = 0;
    for (int column = 0; column < header->count(); ++column) {
        sections += header->sectionSize(column);
        // The name column may cut its texts short, so it counts towards the sum but has only the
        // minimum checked after the loop.
        if (column == 0)
            continue;
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(title.toStdString());
        EXPECT_GE(header->sectionSize(column),
                  header->fontMetrics().horizontalAdvance(title) + headerMargins);
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QString text = model->index(row, column, root).data().toString();
            // Strictly greater, unlike the header check: the cell's own margins are not added
            // here, so the column must at least exceed the bare text.
            EXPECT_GT(header->sectionSize(column), view->fontMetrics().horizontalAdvance(text))
                << text.toStdString();
        }
    }
    EXPECT_LE(sections, view->viewport()->width()) << "the last columns run out of the view";
    EXPECT_GE(header->sectionSize(0), view->fontMetrics().horizontalAdvance(QString(20, u'w')))
        << "the names were left too little room";
    EXPECT_LE(dialog.frameGeometry().width(), dialog.screen()->availableGeometry().width());
}

TEST(FileDialogTest, SpeaksTheLanguageOfQtsTranslations)
{
    // Installed before the dialog is built, since its widgets look up their texts as they are
    // made.
    QTranslator* russian = installQtTranslations(QLocale(QLocale::Russian, QLocale::Russia));
    ASSERT_NE(russian, nullptr) << "Qt's Russian translation (qtbase_ru.qm, Debian: "
                                   "qt6-translations-l10n) was not found";
    FileDialog dialog(nullptr, QStringLiteral("test"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QStringList texts;
    for (const QAbstractButton* button : buttons->buttons())
        texts.append(button->text().remove(u'&'));
    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    // A menu text may carry its shortcut after a tab: "&Копировать\tCtrl+C" is kept as
    // "Копировать".
    for (const QAction* action : menu->actions())
        texts.append(action->text().remove(u'&').section(u'\t', 0, 0));
    texts.append(dialog.iconProvider()->type(QFileInfo(QDir::tempPath())));
    // The texts are already copied into the list, so the translator can go before they are
    // compared.
    QCoreApplication::removeTranslator(russian);
    delete russian;

    for (const char* expected : {"Сохранить", "Отмена", "Копировать", "Вставить", "Папка"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
}

} // namespace
