#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;

// The status bar's panel for what is sent to the device: the progress of a long paste or file
// with a button that stops it, and for a while afterwards how it ended, or why something was
// not sent. Hidden while there is nothing to say.
class SendPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMessageMs = 10'000;

    explicit SendPanel(QWidget* parent = nullptr);

    void showProgress(const QString& text);
    // Shown for kMessageMs; an empty text hides the panel.
    void showMessage(const QString& text);
    QString text() const { return fullText_; }
    // Room for the whole text, which the status bar gives where it has it.
    QSize sizeHint() const override;

signals:
    void stopClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showText(const QString& text);
    void fitText();

    QLabel* label_ = nullptr;
    QToolButton* stop_ = nullptr;
    QString fullText_;
    QTimer hideTimer_;
};
