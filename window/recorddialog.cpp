/*
 * A save dialog that yields a path together with a record format, the name filter serving as the
 * format switch. The constructor puts the suggested target into the dialog, and target() reads the
 * choice back by comparing filter strings, so both must build those strings with the same two
 * functions.
 */
#include "window/recorddialog.h"

#include "terminal/recordmessages.h"

RecordDialog::RecordDialog(const RecordTarget& suggested, QWidget* parent)
    : FileDialog(parent, QStringLiteral("Записывать в файл (дописывается в конец)"))
{
    // The title already says that the record is appended, so an existing file needs no overwrite
    // question.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    setLabelText(QFileDialog::FileName, QStringLiteral("Файл:"));
    setLabelText(QFileDialog::FileType, QStringLiteral("Формат:"));
    setLabelText(QFileDialog::Accept, QStringLiteral("Записывать"));
    setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    // Both filters list every file: the choice between them is the record's format.
    setNameFilters({textFilter(), rawFilter()});
    selectNameFilter(suggested.format == RecordFormat::Raw ? rawFilter() : textFilter());
    selectFile(suggested.path);
}

RecordTarget RecordDialog::target() const
{
    const QStringList files = selectedFiles();
    // With nothing selected value(0) gives an empty path.
    return {files.value(0),
            selectedNameFilter() == rawFilter() ? RecordFormat::Raw : RecordFormat::Text};
}

QString RecordDialog::textFilter()
{
    return recordmessages::formName(RecordFormat::Text) + QStringLiteral(" (*)");
}

QString RecordDialog::rawFilter()
{
    return recordmessages::formName(RecordFormat::Raw) + QStringLiteral(" (*)");
}
