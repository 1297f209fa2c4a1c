#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

// A strip under the log for what is sent to the device: the progress of a long paste or file
// with a button that stops it, and for a while afterwards how it ended, or why something was not
// sent; between those, a command's repeat that goes on, with the same button. Hidden while there
// is nothing to say.
class SendPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMessageMs = 10'000;

    explicit SendPanel(QWidget* parent = nullptr);

    // permille: how much of the send is done, 0 to 1000.
    void showProgress(const QString& text, int permille);
    // Shown for kMessageMs; an empty text hides the panel.
    void showMessage(const QString& text);
    // Shown with the stop button whenever no progress or message is; empty when none goes on.
    void showRepeat(const QString& text);
    QString text() const { return fullText_; }

signals:
    void stopClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showText(const QString& text);
    // The repeat, or nothing, once a message has had its time.
    void showStanding();
    void fitText();

    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QToolButton* stop_ = nullptr;
    QString fullText_;
    QString repeatText_;
    QTimer hideTimer_;
};
