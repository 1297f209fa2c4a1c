#pragma once

#include <QByteArray>
#include <QFuture>
#include <QMimeData>

// Text for the clipboard held once, as UTF-8, and possibly still being built: the clipboard is
// taken at once, and a paste that asks before the text is ready waits for it.
class ClipboardText : public QMimeData
{
    Q_OBJECT
public:
    explicit ClipboardText(QFuture<QByteArray> text) : text_(std::move(text)) {}

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QFuture<QByteArray> text_;
};
