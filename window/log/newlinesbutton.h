#pragma once

#include <QToolButton>
#include <cstdint>

// The small control over the lower right corner of a log scrolled away from its end: "▼ 1 234",
// the lines that arrived since; a click goes back to following the end.
class NewLinesButton : public QToolButton
{
    Q_OBJECT
public:
    explicit NewLinesButton(QWidget* parent);

    void showCount(std::uint64_t count);
};
