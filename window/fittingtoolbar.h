#pragma once

#include <QToolBar>

class QToolButton;

// A toolbar whose overflow button shows only while an item does not fit. Once the user has
// opened the button, QToolBar keeps the button, and its items in the rows they were opened into,
// however wide the toolbar grows again: here they fold back into one row as soon as it has room
// for all of them.
class FittingToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit FittingToolBar(const QString& title, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // QToolBar's overflow button, named so for style sheets.
    QToolButton* extension() const;
};
