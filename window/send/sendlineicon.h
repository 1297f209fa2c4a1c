#pragma once

#include <QIcon>

// The send line's button: a one-line field with a prompt in it.
QIcon sendLineIcon();
