#pragma once

#include <QIcon>
#include <functional>

class QPainter;

// An icon drawn at the sizes a toolbar asks for; draw paints on a canvas of 16 by 16 units.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw);
