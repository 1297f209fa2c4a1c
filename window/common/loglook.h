#pragma once

#include <QColor>
#include <QFont>

// How the log is drawn: its font, the cell every character takes, and its colours. Painting,
// hit-testing and accessibility all use this one cell size.
struct LogLook {
    QFont font;
    qreal cellWidth = 1;
    int lineHeight = 1;
    int ascent = 0;
    int margin = 4;
    QColor base{255, 255, 213};
    QColor text{128, 0, 0};
    QColor selection;
    QColor selectedText;
    QColor match{255, 226, 110};
    QColor currentMatch{255, 150, 40};
    QColor time{150, 110, 90};       // the time column: muted beside the text
    QColor mark{40, 110, 220};       // the bar left of a marked line
    QColor markedRow{225, 236, 250}; // and the tint of its rows

    // The font's size at start, and how far it can be changed.
    static constexpr int kStandardPoints = 8;
    static constexpr int kMinPoints = 6;
    static constexpr int kMaxPoints = 32;

    static LogLook standard(int points = kStandardPoints);
};
