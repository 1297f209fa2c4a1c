#include "window/record/recordpanel.h"

#include "record/recorder.h"
#include "record/recordmessages.h"

#include <QDir>
#include <QFileInfo>

namespace
{
// The path, then shorter and shorter: its last folders and the name, at last the name alone.
QStringList shortenings(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    QStringList shown{QDir::toNativeSeparators(absolute)};
    while (parts.size() > 1) {
        parts.removeFirst();
        shown.append(QStringLiteral("…/") + parts.join(u'/'));
    }
    if (!parts.isEmpty())
        shown.append(parts.constFirst());
    return shown;
}
} // namespace

RecordPanel::RecordPanel(const Recorder& recorder, QWidget* parent) : QLabel(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMinimumWidth(kMinWidth);
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    connect(&recorder, &Recorder::started, this, &RecordPanel::showRunning);
    connect(&recorder, &Recorder::stopped, this, [this] { showText({}, {}); });
    connect(&recorder, &Recorder::failed, this,
            [this](const QString& path, const QString& reason, bool wasRunning) {
                const QString text = wasRunning ? recordmessages::stopped(reason)
                                                : recordmessages::notStarted(reason);
                showText(text, text + u'\n' + QFileInfo(path).absoluteFilePath());
            });
    connect(&recorder, &Recorder::lostBytes, this, [this](qint64 total) {
        lost_ = total;
        setToolTip(fullText());
        fit();
    });
}

QString RecordPanel::fullText() const
{
    return running_ ? runningText(QFileInfo(target_.path).absoluteFilePath(), false) : text_;
}

void RecordPanel::dismissFailure()
{
    if (!running_)
        showText({}, {});
}

void RecordPanel::showRunning(const RecordTarget& target)
{
    running_ = true;
    target_ = target;
    lost_ = 0;
    setToolTip(fullText());
    fit();
}

void RecordPanel::showText(const QString& text, const QString& tip)
{
    running_ = false;
    text_ = text;
    setToolTip(tip);
    fit();
}

void RecordPanel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

QString RecordPanel::runningText(const QString& shownPath, bool brief) const
{
    QString text = recordmessages::running(target_.format, shownPath, brief);
    if (lost_ > 0)
        text += QStringLiteral(", ") + recordmessages::lost(lost_);
    return text;
}

void RecordPanel::fit()
{
    // A framed label draws its text half an 'x' in from its left edge, unless told otherwise.
    const int indent = this->indent() >= 0 ? this->indent()
                       : frameWidth() > 0  ? fontMetrics().horizontalAdvance(u'x') / 2
                                           : 0;
    const int room = contentsRect().width() - indent;
    if (!running_) {
        setText(fontMetrics().elidedText(text_, Qt::ElideRight, room));
        return;
    }
    // Folders give way first, then the word "Запись"; the file's own name is always whole.
    QStringList texts;
    for (const QString& shown : shortenings(target_.path))
        texts.append(runningText(shown, false));
    texts.append(runningText(QFileInfo(target_.path).fileName(), true));
    for (const QString& text : texts) {
        if (fontMetrics().horizontalAdvance(text) <= room) {
            setText(text);
            return;
        }
    }
    // Even that does not fit: what is lost from the end is in the tooltip.
    setText(fontMetrics().elidedText(texts.constLast(), Qt::ElideRight, room));
}
