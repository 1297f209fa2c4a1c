#pragma once

#include "send/sendpacing.h"

#include <QDialog>

class QSpinBox;

// Asks for the pauses in pastes and files sent to the device: after each line, after each byte.
class SendPausesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SendPausesDialog(SendPacing current, QWidget* parent = nullptr);

    SendPacing pacing() const;

private:
    QSpinBox* addPause(const QString& label, std::chrono::milliseconds value,
                       std::chrono::milliseconds max, const char* name);

    QSpinBox* afterLine_ = nullptr;
    QSpinBox* afterByte_ = nullptr;
};
