#pragma once

#include "send/savedcommand.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// Asks for a saved command: its name, text or hex, line ending and repeat. A command that could
// not be sent (a character with no Windows-1251 byte, hex that is not hex) cannot be saved; the
// dialog says why.
class SavedCommandDialog : public QDialog
{
    Q_OBJECT
public:
    SavedCommandDialog(const QString& title, const SavedCommand& initial,
                       QWidget* parent = nullptr);

    SavedCommand command() const;
    // Why the command cannot be saved; empty when it can.
    QString refusal() const;

private:
    void check();

    QLineEdit* name_ = nullptr;
    QLineEdit* text_ = nullptr;
    QCheckBox* hex_ = nullptr;
    QComboBox* ending_ = nullptr;
    QCheckBox* repeats_ = nullptr;
    QSpinBox* period_ = nullptr;
    QLabel* refusal_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};
