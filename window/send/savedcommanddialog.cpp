/*
 * Builds a form around a saved command and lets it be accepted only while there is nothing to
 * refuse. Edits of the name, text, hex box or line ending run check(), which takes the reason from
 * refusal(), shows it and switches the save button. refusal() judges the same SavedCommand that
 * command() gives the caller, so what was checked is what gets saved. The repeat controls do not
 * run check(): the spin box's range bounds the period by itself.
 */
#include "window/send/savedcommanddialog.h"

#include "send/savedcommandtexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace
{
constexpr LineEnding kEndings[] = {LineEnding::Cr, LineEnding::Lf, LineEnding::CrLf,
                                   LineEnding::None};
// Shown as the period of a command without a repeat; it becomes part of the command only if the
// box is ticked.
constexpr std::chrono::milliseconds kStandardPeriod{1000};
} // namespace

SavedCommandDialog::SavedCommandDialog(const QString& title, const SavedCommand& initial,
                                       QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QFormLayout(this);
    name_ = new QLineEdit(initial.name.isEmpty() ? savedcommandtexts::suggestedName(initial.text)
                                                 : initial.name,
                          this);
    name_->setObjectName(QStringLiteral("commandName"));
    layout->addRow(QStringLiteral("&Название:"), name_);
    text_ = new QLineEdit(initial.text, this);
    text_->setObjectName(QStringLiteral("commandText"));
    layout->addRow(QStringLiteral("&Текст:"), text_);
    hex_ = new QCheckBox(QStringLiteral("&HEX: байты в шестнадцатеричном виде"), this);
    hex_->setObjectName(QStringLiteral("commandHex"));
    hex_->setChecked(initial.hex);
    layout->addRow(hex_);
    ending_ = new QComboBox(this);
    ending_->setObjectName(QStringLiteral("commandEnding"));
    // The enum value travels as item data, so command() reads it back whatever the order or
    // wording of the labels.
    for (const LineEnding ending : kEndings)
        ending_->addItem(savedcommandtexts::endingLabel(ending), int(ending));
    ending_->setCurrentIndex(ending_->findData(int(initial.ending)));
    layout->addRow(QStringLiteral("&Конец строки:"), ending_);

    auto* repeatRow = new QHBoxLayout;
    repeats_ = new QCheckBox(QStringLiteral("&Повторять каждые"), this);
    repeats_->setObjectName(QStringLiteral("commandRepeats"));
    repeats_->setChecked(initial.repeat.has_value());
    period_ = new QSpinBox(this);
    period_->setObjectName(QStringLiteral("commandPeriod"));
    // The range must be set before the value: a spin box clamps to its current range, by default 0
    // to 99, so 1000 would become 99.
    period_->setRange(int(SavedCommand::kMinRepeat.count()), int(SavedCommand::kMaxRepeat.count()));
    period_->setSuffix(QStringLiteral(" мс"));
    period_->setValue(int(initial.repeat.value_or(kStandardPeriod).count()));
    // toggled() reports later changes only, so the starting state is set by hand.
    period_->setEnabled(repeats_->isChecked());
    connect(repeats_, &QCheckBox::toggled, period_, &QWidget::setEnabled);
    repeatRow->addWidget(repeats_);
    repeatRow->addWidget(period_, 1);
    layout->addRow(repeatRow);

    refusal_ = new QLabel(this);
    refusal_->setObjectName(QStringLiteral("commandRefusal"));
    refusal_->setWordWrap(true);
    layout->addRow(refusal_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Сохранить"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons_);

    connect(name_, &QLineEdit::textChanged, this, &SavedCommandDialog::check);
    connect(text_, &QLineEdit::textChanged, this, &SavedCommandDialog::check);
    connect(hex_, &QCheckBox::toggled, this, &SavedCommandDialog::check);
    connect(ending_, &QComboBox::currentIndexChanged, this, &SavedCommandDialog::check);
    // The fields were filled before the signals were connected, so the first check has to be
    // called here.
    check();
}

SavedCommand SavedCommandDialog::command() const
{
    // The name is trimmed, so one made of spaces counts as empty below; the text is kept exactly
    // as typed.
    SavedCommand command{name_->text().trimmed(), text_->text(), hex_->isChecked(),
                         LineEnding(ending_->currentData().toInt()), std::nullopt};
    if (repeats_->isChecked())
        command.repeat = std::chrono::milliseconds(period_->value());
    return command;
}

QString SavedCommandDialog::refusal() const
{
    const SavedCommand command = this->command();
    if (command.name.isEmpty())
        return QStringLiteral("Нужно название: оно будет на кнопке.");
    // Empty text passes this test when a line ending is chosen, as with a command that is just CR.
    if (command.text.isEmpty() && command.ending == LineEnding::None)
        return QStringLiteral("Команда пуста.");
    return command.bytes().refusal;
}

void SavedCommandDialog::check()
{
    const QString why = refusal();
    refusal_->setText(why);
    refusal_->setVisible(!why.isEmpty());
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(why.isEmpty());
}
