#pragma once

#include <QIcon>

// The record button's icon: the desktop theme's "media-record" where there is one, else a drawn
// red dot on a page, so that the button is never blank.
QIcon recordIcon();
// While a record runs: a red badge with a white dot, drawn, so that no theme makes it look idle.
QIcon recordingIcon();
