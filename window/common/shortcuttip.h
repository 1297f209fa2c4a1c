#pragma once

#include <QKeySequence>
#include <QString>

// A tooltip that ends with the key of what it names, as a menu shows it: "Очистить лог
// (Ctrl+Shift+K)".
QString shortcutTip(const QString& text, const QKeySequence& key);
