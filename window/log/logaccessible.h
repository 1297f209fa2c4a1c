#pragma once

#include "log/logposition.h"

#include <QAccessibleWidget>

class LogView;

// The log as assistive technology reads it: the text of the lines on screen, never the whole
// store (a million lines), with the selection, character boxes and hit-testing of the view.
// Every offset is clamped, as clients ask asynchronously while the log moves.
class LogAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LogAccessible(LogView* view);

    // Makes QAccessible create one of these for every LogView.
    static void install();

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    LogView* view() const;
    LogPosition positionOf(int offset) const;
    int offsetOf(LogPosition at) const;
};
