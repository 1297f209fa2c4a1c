#pragma once

#include <QDateTime>
#include <QFileDialog>

// Qt's own file dialog, as the window's dialogs use it: the same on every desktop, in the
// language of Qt's translations, and it never reads a file's contents (see NameOnlyIconProvider).
// It opens wide enough for the size, type and date of the files it lists.
class FileDialog : public QFileDialog
{
    Q_OBJECT
public:
    FileDialog(QWidget* parent, const QString& title);

    // Where a log or a record goes unless the user chooses: the home folder, named by the time
    // to the minute (short enough for the status bar's record panel beside any common state).
    static QString suggestedPath(const QDateTime& at = QDateTime::currentDateTime());

    void setVisible(bool visible) override;

private:
    // Widens the columns after the name to their headers and to what they list or may list, and
    // the dialog so that every column shows whole.
    void fitColumns();
};
