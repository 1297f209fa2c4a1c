#include "window/recorddialog.h"

RecordDialog::RecordDialog(const RecordTarget& suggested, QWidget* parent) : QFileDialog(parent)
{
    setWindowTitle(QStringLiteral("Записывать в файл (дописывается в конец)"));
    // Qt's own dialog on every desktop: some native ones warn about overwriting regardless.
    setOption(QFileDialog::DontUseNativeDialog);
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
    return {files.value(0),
            selectedNameFilter() == rawFilter() ? RecordFormat::Raw : RecordFormat::Text};
}

QString RecordDialog::textFilter()
{
    return QStringLiteral("Текст, как в логе (*)");
}

QString RecordDialog::rawFilter()
{
    return QStringLiteral("Байты устройства без изменений (*)");
}
