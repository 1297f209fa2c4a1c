#pragma once

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class LogView;

// The find bar under the log: finds as the user types, highlights every match on screen, steps
// through them (Enter / F3 on, Shift+Enter / Shift+F3 back) and counts them ("3 из 17"). The
// count comes from a scan in short slices, so the window never stalls on a full log.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    explicit FindBar(LogView& view, QWidget* parent = nullptr);

    // Opens the bar; a selection in the log becomes the query (its first line).
    void open();
    void close();
    void findNext();
    void findPrevious();
    // The switch that makes the search tell capitals from small letters.
    QCheckBox* matchCase() const { return matchCase_; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void queryChanged();
    void scanSlice();
    void logChanged();
    void updateCount();
    void markNoMatch(bool marked);
    void fitCount();
    void followFontSize(int points);

    LogView& view_;
    QLineEdit* query_ = nullptr;
    QLabel* count_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QTimer scanTimer_;
    QPalette queryPalette_;
};
