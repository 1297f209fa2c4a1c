#pragma once

#include <QIcon>

// The clear button's icon: the desktop theme's "edit-clear" where there is one, else a drawn
// page with a red cross, so that the button is never blank.
QIcon clearIcon();
