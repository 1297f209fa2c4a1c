/*
 * Puts the log's view and its find bar together and saves the log to a file. A save goes from the
 * dialog to a task over a snapshot, and its result comes back to the panel, which reports it or
 * shows the failure. Copying and saving tell of their progress through the same busy and idle
 * signals.
 */
#include "window/log/logpanel.h"

#include "window/common/filedialog.h"
#include "window/log/findbar.h"
#include "window/log/logactions.h"
#include "window/log/logcopier.h"
#include "window/log/logsaver.h"
#include "window/log/logview.h"
#include "window/log/pooltask.h"

#include <QAction>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

LogPanel::LogPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new LogView(this);
    view_->setObjectName(QStringLiteral("logView"));
    findBar_ = new FindBar(*view_, this);
    findBar_->setObjectName(QStringLiteral("findBar"));
    layout->addWidget(view_, 1);
    layout->addWidget(findBar_);
    // Focus given to the panel goes on to the view, so its keys work without a click on the log.
    setFocusProxy(view_);

    connect(view_->logActions().find(), &QAction::triggered, findBar_, &FindBar::open);
    connect(view_->logActions().save(), &QAction::triggered, this, &LogPanel::saveLogAs);
    connect(findBar_, &FindBar::closed, view_, [this] { view_->setFocus(); });
    connect(&view_->copier(), &LogCopier::buildStarted, this,
            [this] { emit busy(QStringLiteral("Копирование…")); });
    connect(&view_->copier(), &LogCopier::buildFinished, this, &LogPanel::idle);
}

LogPanel::~LogPanel()
{
    waitForPoolTasks(*this);
}

void LogPanel::saveLogAs()
{
    auto* dialog = new FileDialog(this, QStringLiteral("Сохранить лог"));
    dialog->setObjectName(QStringLiteral("saveDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters({QStringLiteral("Логи (*.log *.txt)"), QStringLiteral("Все файлы (*)")});
    dialog->selectFile(FileDialog::suggestedPath());
    // The path is read when the dialog is accepted, while the dialog still exists; it deletes
    // itself on closing. value(0) gives an empty path, not an invalid access, if the list is
    // empty.
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { save(dialog->selectedFiles().value(0)); });
    dialog->open();
}

// The window only takes a snapshot; the text is made and written on a thread of the pool. A log
// that takes more than a piece shows how far the save is.
void LogPanel::save(const QString& path)
{
    const LineStore& store = view_->store();
    // What shows is read now and captured by value, so switching the times or colours during a
    // save does not change the file halfway.
    const ShownColumns shown = view_->shownColumns();
    const bool withoutSequences = view_->coloursShown();
    auto* watcher = runOverSnapshot<QString>(
        this, store.snapshot(store.start(), store.end()),
        [path, shown, withoutSequences](const LineStore& lines, QPromise<QString>& promise) {
            promise.setProgressRange(0, 100);
            return saveLog(lines, path, shown, withoutSequences,
                           [&promise](int percent) { promise.setProgressValue(percent); });
        },
        [this, path](const QString& failure) { saveFinished(path, failure); });
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this, [this](int percent) {
        // Zero is passed over, so that a save does not announce itself before it has got anywhere.
        if (percent > 0)
            emit busy(QStringLiteral("Сохранение лога… %1 %").arg(percent));
    });
}

void LogPanel::saveFinished(const QString& path, const QString& failure)
{
    // Comes first for either result, so that the progress text is ended before the outcome is
    // told.
    emit idle();
    if (failure.isEmpty()) {
        emit saved(path);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Лог не сохранён"),
                                QStringLiteral("Не удалось записать %1:\n%2").arg(path, failure),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("saveFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() does not wait for an answer, so the window's event loop goes on; the box deletes
    // itself when closed.
    box->open();
}

void LogPanel::keyPressEvent(QKeyEvent* event)
{
    // F3 steps through the matches from the log as well as from the find bar.
    if (event->key() == Qt::Key_F3 && findBar_->isVisible()) {
        event->modifiers().testFlag(Qt::ShiftModifier) ? findBar_->findPrevious()
                                                       : findBar_->findNext();
        return;
    }
    // With the find bar hidden, F3 is a key like the others and takes the usual way.
    QWidget::keyPressEvent(event);
}
