#pragma once

#include <QIcon>

// The record button's icon: the desktop theme's "media-record" where there is one, else a drawn
// red dot on a page, so that the button is never blank.
QIcon recordIcon();
