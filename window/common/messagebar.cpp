/*
 * Builds a hidden row of icon, text, action button and closer, which showMessage fills for a level
 * and shows; a second call overwrites the same widgets. The action button only emits actionClicked
 * and leaves the bar open, while the closer hides it and emits closed.
 */
#include "window/common/messagebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace
{
constexpr int kIconSide = 16;

// A path has no spaces to wrap at: a zero-width space after each '/' lets it break there.
QString breakablePaths(QString text)
{
    return text.replace(u'/', QStringLiteral("/\u200B"));
}

QString styleFor(MessageBar::Level level)
{
    const bool error = level == MessageBar::Level::Error;
    // The text colour is fixed along with the light backgrounds: a dark desktop palette would
    // otherwise put light text on them. The selectors match by class name, so renaming the class
    // means changing them too.
    return QStringLiteral("MessageBar { background: %1; border: 1px solid %2; border-radius: 3px; }"
                          " MessageBar QLabel { color: #202020; }")
        .arg(error ? QStringLiteral("#f9d6d5") : QStringLiteral("#fdecc2"),
             error ? QStringLiteral("#c9302c") : QStringLiteral("#d69a00"));
}
} // namespace

MessageBar::MessageBar(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 4, 4);
    icon_ = new QLabel(this);
    icon_->setAlignment(Qt::AlignTop);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("messageText"));
    // Plain, so that a '<' or '&' in a message is shown and not read as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label_, 1);
    action_ = new QPushButton(this);
    action_->setObjectName(QStringLiteral("messageAction"));
    layout->addWidget(action_, 0, Qt::AlignVCenter);
    auto* closer = new QToolButton(this);
    closer->setObjectName(QStringLiteral("messageClose"));
    closer->setText(QStringLiteral("✕"));
    closer->setToolTip(QStringLiteral("Закрыть"));
    closer->setAutoRaise(true);
    layout->addWidget(closer, 0, Qt::AlignTop);

    connect(action_, &QPushButton::clicked, this, &MessageBar::actionClicked);
    connect(closer, &QToolButton::clicked, this, [this] {
        // Hidden before the signal, so that a slot of closed() may show the next message without
        // it being hidden again.
        hide();
        emit closed();
    });
    hide();
}

void MessageBar::showMessage(Level level, const QString& text, const QString& action)
{
    level_ = level;
    text_ = text;
    setStyleSheet(styleFor(level));
    const QStyle::StandardPixmap pixmap =
        level == Level::Error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning;
    icon_->setPixmap(style()->standardIcon(pixmap).pixmap(kIconSide, kIconSide));
    label_->setText(breakablePaths(text));
    action_->setText(action);
    action_->setVisible(!action.isEmpty());
    show();
}
