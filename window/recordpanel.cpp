/*
 * Turns the recorder's signals into one label text. The signal handlers go through show(), which
 * keeps the whole text and the path, sets the tooltip and elides; a resize elides again from the
 * kept text, so a wider panel brings back what was cut.
 */
#include "window/recordpanel.h"

#include "terminal/recorder.h"
#include "terminal/recordmessages.h"

#include <QFileInfo>

RecordPanel::RecordPanel(const Recorder& recorder, QWidget* parent) : QLabel(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMinimumWidth(kMinWidth);
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    connect(&recorder, &Recorder::started, this,
            [this](const RecordTarget& target) { showRunning(target.path); });
    connect(&recorder, &Recorder::stopped, this, [this] { show({}, {}); });
    connect(&recorder, &Recorder::failed, this,
            [this](const QString& path, const QString& reason, bool wasRunning) {
                const QString text = wasRunning ? recordmessages::stopped(reason)
                                                : recordmessages::notStarted(reason);
                // show() has to come first: it sets the tooltip to the absolute path, which is
                // then put under the text.
                show(text, path);
                // The panel may have cut the reason short; the tooltip has room for it.
                setToolTip(text + u'\n' + toolTip());
            });
    connect(&recorder, &Recorder::lostBytes, this, [this](qint64 total) {
        // Rebuilt from path_ each time, so that a new total replaces the last one instead of
        // following it.
        show(recordmessages::running(QFileInfo(path_).fileName()) + QStringLiteral(", ") +
                 recordmessages::lost(total),
             path_);
    });
}

void RecordPanel::showRunning(const QString& path)
{
    show(recordmessages::running(QFileInfo(path).fileName()), path);
}

void RecordPanel::show(const QString& text, const QString& path)
{
    fullText_ = text;
    path_ = path;
    setToolTip(path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath());
    elide();
}

void RecordPanel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void RecordPanel::elide()
{
    setText(fontMetrics().elidedText(fullText_, Qt::ElideMiddle, contentsRect().width()));
}
