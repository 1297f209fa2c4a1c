/*
 * Edits a pair of pauses in two spin boxes and leaves storing them to the caller. The constructor
 * fills the boxes from the given values, and pacing() reads them back, to be used once the dialog
 * is accepted.
 */
#include "window/send/sendpausesdialog.h"

#include "window/common/settings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

SendPausesDialog::SendPausesDialog(SendPacing current, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Паузы при отправке"));
    auto* layout = new QFormLayout(this);
    auto* about = new QLabel(QStringLiteral("Для устройств с малым входным буфером: паузы между "
                                            "байтами вставки и файла. Клавиши идут без пауз."),
                             this);
    about->setWordWrap(true);
    layout->addRow(about);
    // Each call appends a row, so the order here is the order on screen, with the buttons last.
    afterLine_ = addPause(QStringLiteral("После каждой строки:"), current.afterLine,
                          Settings::kMaxLinePause, "linePause");
    afterByte_ = addPause(QStringLiteral("После каждого байта:"), current.afterByte,
                          Settings::kMaxBytePause, "bytePause");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

// Needs the form layout to be in place already, as it casts layout() to QFormLayout without a
// test.
QSpinBox* SendPausesDialog::addPause(const QString& label, std::chrono::milliseconds value,
                                     std::chrono::milliseconds max, const char* name)
{
    auto* box = new QSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // The range must come before the value: a new QSpinBox stops at 99, so a pause of 250 ms would
    // be cut to 99. A value above max is lowered to max.
    box->setRange(0, int(max.count()));
    box->setSuffix(QStringLiteral(" мс"));
    box->setValue(int(value.count()));
    static_cast<QFormLayout*>(layout())->addRow(label, box);
    return box;
}

SendPacing SendPausesDialog::pacing() const
{
    // Both values have the same type, so swapping them would compile unnoticed; the line pause
    // comes first.
    return {std::chrono::milliseconds(afterLine_->value()),
            std::chrono::milliseconds(afterByte_->value())};
}
