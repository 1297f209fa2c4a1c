#pragma once

#include "log/ansiparser.h"

#include <QColor>

// The sixteen terminal colours as they read on the log's pale yellow: yellow darkened to amber,
// white and bright white to greys, backgrounds as light tints that any of the text colours stays
// readable on. Bold gives the bright form of the eight plain colours, as the log's font is bold
// already.
namespace ansipalette
{
// The colour of text with attrs; standard where it sets none.
QColor foreground(AnsiAttrs attrs, const QColor& standard);
// The background of text with attrs; invalid where it sets none.
QColor background(AnsiAttrs attrs);
} // namespace ansipalette
