/*
 * Gives derived tests a small log view already shown on the screen, with the bytes it emits
 * recorded. SetUp waits for the window, so a test body can press keys and read positions at once.
 */
#pragma once

#include "window/log/logview.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

inline QString numbered(int i)
{
    return QStringLiteral("line %1").arg(i);
}

// A log view of its own on the screen, with what it sends to the device recorded.
class LogViewTest : public ::testing::Test
{
protected:
    explicit LogViewTest(std::size_t maxLines = LineStore::kDefaultMaxLines)
        : view_(nullptr, maxLines)
    {
    }

    void SetUp() override
    {
        view_.resize(300, 120);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    void addLines(int from, int to)
    {
        view_.beginBatch();
        for (int i = from; i < to; ++i)
            view_.addLine(numbered(i), 0);
        view_.endBatch();
    }

    QString topLineText() const
    {
        return QString::fromLatin1(view_.store().line(view_.top().line).toByteArray());
    }

    QToolButton* newLinesButton() const
    {
        return view_.findChild<QToolButton*>(QStringLiteral("newLinesButton"));
    }

    QPoint cellCentre(LogPosition at) const { return view_.cellRect(at).center(); }

    LogView view_;
    // Stays below view_: members are built in declaration order, and the spy connects to that
    // view.
    QSignalSpy typed_{&view_, &LogView::bytesTyped};
};
