/*
 * Edits one command and hands its bytes to the sender given at construction. Keys reach the field
 * through eventFilter(): Enter goes to send(), which turns the text into bytes, passes them on,
 * and clears the field only when the sender returns no reason. Up and Down put history texts in
 * the field, and any change of its text hides the reason label. The HEX switch, the ending, the
 * history and whether the line is shown are restored from the settings before their signals are
 * connected, and written back as they change.
 */
#include "window/send/sendline.h"

#include "window/common/settings.h"
#include "window/common/shortcuttip.h"
#include "window/send/sendlineicon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <array>

namespace
{
struct EndingChoice {
    LineEnding ending;
    const char* shown;
};

// The order is that of the drop-down list. The ending travels as the item's data and is kept in
// the settings by name, so reordering the rows does not change a stored choice.
constexpr std::array<EndingChoice, 4> kEndingChoices{{
    {LineEnding::Cr, "CR"},
    {LineEnding::Lf, "LF"},
    {LineEnding::CrLf, "CR LF"},
    {LineEnding::None, "Нет"},
}};

const QString kTextPlaceholder = QStringLiteral("Команда для устройства");
const QString kHexPlaceholder = QStringLiteral("Байты: 1B 5B 41");
} // namespace

SendLine::SendLine(Settings& settings, Sender sender, QWidget* parent)
    : QWidget(parent), settings_(settings), sender_(std::move(sender))
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(4, 2, 4, 2);
    layout_->setSpacing(2);
    fieldRow_ = new QHBoxLayout;
    layout_->addLayout(fieldRow_);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("sendLineField"));
    field_->setToolTip(QStringLiteral(
        "Строка для устройства: Enter отправляет её с концом строки, выбранным справа; ↑ и ↓ — "
        "отправленные раньше; Esc — назад в лог.\nС HEX — байты: «1B 5B 41», «1b5b41» или "
        "«0x1b,0x5b»."));
    // The filter sees Enter, the arrows and Esc before the field does.
    field_->installEventFilter(this);
    fieldRow_->addWidget(field_, 1);

    // A switch as the toolbar's Hex is.
    hex_ = new QCheckBox(QStringLiteral("HEX"), this);
    hex_->setObjectName(QStringLiteral("sendLineHex"));
    // A click switches without taking the focus from the field.
    hex_->setFocusPolicy(Qt::TabFocus);
    // Set before toggled is connected below, so restoring the switch does not write it back to the
    // settings. For the same reason the placeholder is set by hand here rather than by
    // hexToggled().
    hex_->setChecked(settings_.sendHex());
    hex_->setToolTip(QStringLiteral(
        "Строка — байты в шестнадцатеричном виде: «1B 5B 41», «1b5b41» или «0x1b,0x5b»"));
    field_->setPlaceholderText(hex_->isChecked() ? kHexPlaceholder : kTextPlaceholder);
    fieldRow_->addWidget(hex_);
    connect(hex_, &QCheckBox::toggled, this, &SendLine::hexToggled);
    buildEndingChoice();

    reason_ = new QLabel(this);
    reason_->setObjectName(QStringLiteral("sendLineReason"));
    reason_->setTextFormat(Qt::PlainText);
    reason_->setWordWrap(true);
    // As the message bar shows a failure.
    reason_->setStyleSheet(QStringLiteral("QLabel { background: #f9d6d5; border: 1px solid "
                                          "#c9302c; border-radius: 3px; color: #202020; "
                                          "padding: 1px 4px; }"));
    reason_->hide();
    layout_->addWidget(reason_);
    // Also fires when the program changes the text, so clearing the field or recalling a command
    // hides an old reason too.
    connect(field_, &QLineEdit::textChanged, this, [this] { showReason({}); });

    history_.setEntries(settings_.sendHistory());
    buildAction();
}

// Appends to fieldRow_, so the place of this call in the constructor decides that the list stands
// right of the HEX switch.
void SendLine::buildEndingChoice()
{
    ending_ = new QComboBox(this);
    ending_->setObjectName(QStringLiteral("sendLineEnding"));
    ending_->setToolTip(QStringLiteral("Чем закончить строку: CR — как Enter в логе, LF, CR LF "
                                       "или ничем"));
    // A click chooses without taking the focus from the field.
    ending_->setFocusPolicy(Qt::TabFocus);
    for (const EndingChoice& choice : kEndingChoices)
        ending_->addItem(QString::fromUtf8(choice.shown), int(choice.ending));
    // A stored name that is not recognised falls back to CR.
    const LineEnding kept = lineEndingNamed(settings_.sendLineEnding()).value_or(LineEnding::Cr);
    ending_->setCurrentIndex(ending_->findData(int(kept)));
    fieldRow_->addWidget(ending_);
    // activated comes from the user's choice, not from setCurrentIndex() above, so restoring the
    // choice saves nothing.
    connect(ending_, &QComboBox::activated, this, [this] {
        showReason({});
        settings_.setSendLineEnding(lineEndingName(lineEnding()));
    });
}

void SendLine::buildAction()
{
    action_ = new QAction(sendLineIcon(), QStringLiteral("Строка коман&ды"), this);
    action_->setCheckable(true);
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    action_->setToolTip(shortcutTip(QStringLiteral("Строка команды"), action_->shortcut()));
    // Checked before toggled is connected: a line restored as shown must not take the focus at
    // start, as setShown() would make it. Its visibility is therefore set directly on the next
    // line.
    action_->setChecked(settings_.sendLineShown());
    setVisible(action_->isChecked());
    // Qt delivers the shortcut to the action itself as an event, so the filter can tell the key
    // from a click on the button or menu item, which toggles without it.
    action_->installEventFilter(this);
    connect(action_, &QAction::toggled, this, &SendLine::setShown);
}

QString SendLine::text() const
{
    return field_->text();
}

bool SendLine::isHex() const
{
    return hex_->isChecked();
}

LineEnding SendLine::lineEnding() const
{
    return LineEnding(ending_->currentData().toInt());
}

QString SendLine::reason() const
{
    // isVisible() is also false while the whole line is hidden, so the reason then reads as empty
    // though the label still holds it.
    return reason_->isVisible() ? reason_->text() : QString();
}

void SendLine::setCommandRow(QWidget* row)
{
    layout_->insertWidget(0, row);
}

void SendLine::addFieldButton(QAbstractButton* button)
{
    fieldRow_->addWidget(button);
}

bool SendLine::eventFilter(QObject* watched, QEvent* event)
{
    // The key takes the focus to a line already shown; pressed in the line, it hides it.
    if (watched == action_ && event->type() == QEvent::Shortcut && action_->isChecked() &&
        !hasFocusInside()) {
        // Returning true keeps the event from the action, which would otherwise toggle and hide
        // the line. With the focus already inside, or the line hidden, the event goes through and
        // the action toggles as usual.
        field_->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (watched != field_ || event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        send();
        return true;
    case Qt::Key_Up:
        showRecalled(history_.older(field_->text()));
        return true;
    case Qt::Key_Down:
        showRecalled(history_.newer());
        return true;
    case Qt::Key_Escape:
        emit leaveRequested();
        return true;
    default:
        return false;
    }
}

void SendLine::setShown(bool shown)
{
    settings_.setSendLineShown(shown);
    // The focus is tested before setVisible(), because hiding the line takes the focus away from
    // it and the test would then fail.
    if (!shown && hasFocusInside())
        emit leaveRequested();
    setVisible(shown);
    if (shown)
        field_->setFocus(Qt::ShortcutFocusReason);
}

// The text stays in the field on a refusal or when the sender gives a reason, so it can be
// corrected or sent again with Enter.
void SendLine::send()
{
    const QString text = field_->text();
    const CommandBytes command = commandBytes(text, isHex(), lineEnding());
    if (!command.refusal.isEmpty()) {
        showReason(command.refusal);
        return;
    }
    // An empty field with no line ending has nothing to send.
    if (command.bytes.isEmpty())
        return;
    const QString notSent = sender_(command.bytes);
    if (!notSent.isEmpty()) {
        showReason(notSent);
        return;
    }
    // The history takes the text as typed, without the HEX switch or the ending: a recalled line
    // is read by whatever is chosen then.
    if (history_.add(text))
        settings_.setSendHistory(history_.entries());
    field_->clear();
}

void SendLine::showReason(const QString& reason)
{
    reason_->setText(reason);
    reason_->setVisible(!reason.isEmpty());
}

void SendLine::showRecalled(const std::optional<QString>& text)
{
    // No value means there is nothing to recall in that direction, and the field keeps its text.
    if (text)
        field_->setText(*text);
}

void SendLine::hexToggled(bool hex)
{
    // The text is kept but will now be read differently, so a reason found under the former
    // reading no longer applies.
    showReason({});
    field_->setPlaceholderText(hex ? kHexPlaceholder : kTextPlaceholder);
    settings_.setSendHex(hex);
}

bool SendLine::hasFocusInside() const
{
    // No widget has the focus while another application is active. Buttons added by
    // setCommandRow() and addFieldButton() count as inside.
    const QWidget* focus = QApplication::focusWidget();
    return focus && isAncestorOf(focus);
}
