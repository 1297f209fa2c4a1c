#pragma once

#include <QLabel>

// The status bar's first panel, the device's state: as wide as the state it names in the font it
// is drawn with, and never under 150 px. No state is ever cut, and the record panel beside it
// has the rest of the bar.
class StatusPanel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 150;

    explicit StatusPanel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
