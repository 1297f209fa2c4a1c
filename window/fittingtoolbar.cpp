#include "window/fittingtoolbar.h"

#include <QLayout>
#include <QToolButton>

FittingToolBar::FittingToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

void FittingToolBar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    QToolButton* button = extension();
    if (!button || !button->isChecked() || width() < layout()->sizeHint().width())
        return;
    // Folded as a click on the button folds it. The layout shows or hides the button only when
    // it is given a geometry, which folding in the same size does not do: it is laid out again.
    button->click();
    layout()->invalidate();
}

QToolButton* FittingToolBar::extension() const
{
    return findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
}
