/*
 * Stacks the log view over its find bar and joins the two through the view's actions. Focus given
 * to the panel goes to the view, and it returns there when the bar closes. Keys that a child
 * ignores come up to keyPressEvent here.
 */
#include "window/logpanel.h"

#include "window/findbar.h"
#include "window/logactions.h"
#include "window/logsaver.h"
#include "window/logview.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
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
    // The stretch gives the view all the height the find bar leaves, so opening the bar shrinks
    // the log.
    layout->addWidget(view_, 1);
    layout->addWidget(findBar_);
    setFocusProxy(view_);

    connect(view_->logActions().find(), &QAction::triggered, findBar_, &FindBar::open);
    connect(view_->logActions().save(), &QAction::triggered, this, &LogPanel::saveLogAs);
    connect(findBar_, &FindBar::closed, view_, [this] { view_->setFocus(); });
}

void LogPanel::saveLogAs()
{
    // The stamp runs from year to second at fixed width, so the suggested names sort by time and
    // saves in different seconds don't collide.
    const QString name = QDir::home().filePath(
        QStringLiteral("quellon-%1.log")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить лог"), name,
                                     QStringLiteral("Логи (*.log *.txt);;Все файлы (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // saveLog returns the reason as text, and an empty string when the file was written.
    const QString failure = saveLog(view_->store(), path, view_->lineTimes());
    if (!failure.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Лог не сохранён"),
                             QStringLiteral("Не удалось записать %1:\n%2").arg(path, failure));
}

void LogPanel::keyPressEvent(QKeyEvent* event)
{
    // F3 steps through the matches from the log as well as from the find bar.
    if (event->key() == Qt::Key_F3 && findBar_->isVisible()) {
        event->modifiers().testFlag(Qt::ShiftModifier) ? findBar_->findPrevious()
                                                       : findBar_->findNext();
        // Returning without the base call leaves the event accepted, so it goes no further up.
        // With the bar hidden, F3 takes the base path and is ignored.
        return;
    }
    QWidget::keyPressEvent(event);
}
