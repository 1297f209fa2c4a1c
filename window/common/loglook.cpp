#include "window/common/loglook.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <cmath>

LogLook LogLook::standard(int points)
{
    LogLook look;
    look.font = QFont(QStringLiteral("Courier New"), points, QFont::Bold);
    look.font.setStyleHint(QFont::TypeWriter);
    // Every character must take exactly one cell: no kerning, no glyphs from other fonts.
    look.font.setKerning(false);
    look.font.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetricsF metrics(look.font);
    // The advance of a long run, so that the cell is the one the text is really drawn with.
    constexpr int kSample = 100;
    look.cellWidth = metrics.horizontalAdvance(QString(kSample, u'M')) / kSample;
    look.lineHeight = int(std::ceil(metrics.height()));
    look.ascent = int(std::ceil(metrics.ascent()));
    const QPalette palette = QGuiApplication::palette();
    look.selection = palette.color(QPalette::Active, QPalette::Highlight);
    look.selectedText = palette.color(QPalette::Active, QPalette::HighlightedText);
    return look;
}
