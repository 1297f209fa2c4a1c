#pragma once

#include <QIcon>

// The send line's button: a one-line field with text and the Enter that sends it.
QIcon sendLineIcon();
