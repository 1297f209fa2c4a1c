/*
 * Both parts go in with one arg() call, so a "%2" within text stays literal.
 */
#include "window/common/shortcuttip.h"

QString shortcutTip(const QString& text, const QKeySequence& key)
{
    return QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText));
}
