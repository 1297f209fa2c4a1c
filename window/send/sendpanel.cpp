/*
 * Shows one text at a time: a send's progress, a message, or the standing repeat. Progress and
 * messages replace each other at once, while the repeat waits in repeatText_ until neither is
 * shown. A message starts the timer, whose end calls showStanding() to bring the repeat back or
 * hide the panel.
 */
#include "window/send/sendpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace
{
constexpr int kBarWidth = 100;
}

SendPanel::SendPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("sendText"));
    // Never wider than the window: a long text is cut short, and whole in the tooltip.
    label_->setSizePolicy(QSizePolicy::Ignored, label_->sizePolicy().verticalPolicy());
    layout->addWidget(label_, 1);
    bar_ = new QProgressBar(this);
    // Matches the permille of showProgress(): 250 fills a quarter.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setMaximumWidth(kBarWidth);
    layout->addWidget(bar_);
    stop_ = new QToolButton(this);
    stop_->setObjectName(QStringLiteral("sendStop"));
    stop_->setText(QStringLiteral("✕"));
    stop_->setAutoRaise(true);
    layout->addWidget(stop_);
    connect(stop_, &QToolButton::clicked, this, &SendPanel::stopClicked);
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kMessageMs);
    connect(&hideTimer_, &QTimer::timeout, this, &SendPanel::showStanding);
    bar_->hide();
    stop_->hide();
    hide();
}

void SendPanel::showProgress(const QString& text, int permille)
{
    // Otherwise the timer of an earlier message would run out and hide the progress.
    hideTimer_.stop();
    bar_->setValue(permille);
    bar_->show();
    stop_->setToolTip(QStringLiteral("Остановить отправку (Esc)"));
    stop_->show();
    showText(text);
}

void SendPanel::showMessage(const QString& text)
{
    if (text.isEmpty()) {
        // The pending timeout is dropped, as its work is done here at once.
        hideTimer_.stop();
        showStanding();
        return;
    }
    bar_->hide();
    stop_->hide();
    showText(text);
    hideTimer_.start();
}

void SendPanel::showRepeat(const QString& text)
{
    // Kept even when it cannot be shown yet, for showStanding() to pick up. The test below uses
    // isHidden(), the bar's own state, which does not depend on whether the panel or its window is
    // visible.
    repeatText_ = text;
    // A progress or a message keeps its place; the repeat shows after it.
    if (!hideTimer_.isActive() && bar_->isHidden())
        showStanding();
}

void SendPanel::showStanding()
{
    bar_->hide();
    // Esc is the device's key while only a repeat goes on.
    stop_->setToolTip(QStringLiteral("Остановить повтор"));
    stop_->setVisible(!repeatText_.isEmpty());
    if (repeatText_.isEmpty())
        hide();
    else
        showText(repeatText_);
}

void SendPanel::showText(const QString& text)
{
    // The label may hold a shortened text, so the whole one is kept here for text() and for
    // refitting.
    fullText_ = text;
    label_->setToolTip(text);
    show();
    fitText();
}

void SendPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitText();
}

void SendPanel::fitText()
{
    // Cuts from the full text each time, so widening the window brings the lost end back.
    label_->setText(label_->fontMetrics().elidedText(fullText_, Qt::ElideRight,
                                                     label_->contentsRect().width()));
}
