/*
 * Shows one line of text beside a stop button. Progress and messages both pass through showText(),
 * which keeps the whole string in fullText_, while the label holds only a cut copy that each
 * resize makes anew. The hide timer is started only for a message, so progress stays until another
 * call replaces it.
 */
#include "window/sendpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

SendPanel::SendPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("sendText"));
    label_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Never wider than the status bar leaves it: a long text is cut short, whole in the tooltip.
    label_->setSizePolicy(QSizePolicy::Ignored, label_->sizePolicy().verticalPolicy());
    layout->addWidget(label_, 1);
    stop_ = new QToolButton(this);
    stop_->setObjectName(QStringLiteral("sendStop"));
    stop_->setText(QStringLiteral("✕"));
    stop_->setToolTip(QStringLiteral("Остановить отправку (Esc)"));
    stop_->setAutoRaise(true);
    layout->addWidget(stop_);
    connect(stop_, &QToolButton::clicked, this, &SendPanel::stopClicked);
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kMessageMs);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void SendPanel::showProgress(const QString& text)
{
    // The timer of an earlier message would otherwise hide the progress midway.
    hideTimer_.stop();
    stop_->show();
    showText(text);
}

void SendPanel::showMessage(const QString& text)
{
    stop_->hide();
    if (text.isEmpty()) {
        hide();
        return;
    }
    showText(text);
    hideTimer_.start();
}

void SendPanel::showText(const QString& text)
{
    fullText_ = text;
    label_->setToolTip(text);
    show();
    // The size hint follows fullText_, so the layout must be told. fitText() is still needed: no
    // resize event comes when the width stays the same.
    updateGeometry();
    fitText();
}

QSize SendPanel::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    const int margins = label_->frameWidth() * 2 + label_->fontMetrics().averageCharWidth() * 2;
    // The layout counts the label's Ignored width as zero, so the text's width is added here.
    return {hint.width() + label_->fontMetrics().horizontalAdvance(fullText_) + margins,
            hint.height()};
}

void SendPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitText();
}

void SendPanel::fitText()
{
    label_->setText(label_->fontMetrics().elidedText(fullText_, Qt::ElideRight,
                                                     label_->contentsRect().width()));
}
