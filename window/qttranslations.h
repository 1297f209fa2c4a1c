#pragma once

#include <QLocale>

class QTranslator;

// Installs Qt's own translations (qtbase: the file dialogs, a line edit's menu, standard buttons)
// for locale, from the folder Qt's translations are installed in, so that they speak the user's
// language as the rest of the window does. To be called once the application exists and before
// any widget is made. Returns the translator, owned by the application, or null where Qt has no
// translation for the locale (English stays).
QTranslator* installQtTranslations(const QLocale& locale = QLocale::system());
