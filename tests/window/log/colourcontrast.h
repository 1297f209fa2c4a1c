#pragma once

#include <QColor>

// How far apart two colours read: the WCAG 2 contrast ratio of their relative luminances (text
// wants 4.5:1, large text and marks 3:1), and their CIEDE2000 difference in CIELAB (D50), through
// Little CMS.
namespace colourcontrast
{
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);
double deltaE2000(const QColor& a, const QColor& b);
} // namespace colourcontrast
