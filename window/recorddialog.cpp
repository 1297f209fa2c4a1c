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
    // Every filter lists every file: the choice among them is the record's format.
    setNameFilters(filters());
    selectNameFilter(filters().value(int(suggested.format)));
    selectFile(suggested.path);
}

RecordTarget RecordDialog::target() const
{
    const QStringList files = selectedFiles();
    return {files.value(0),
            RecordFormat(std::max<qsizetype>(0, filters().indexOf(selectedNameFilter())))};
}

QStringList RecordDialog::filters()
{
    return {textFilter(), timesFilter(), rawFilter()};
}

QString RecordDialog::textFilter()
{
    return QStringLiteral("Текст, как в логе (*)");
}

QString RecordDialog::timesFilter()
{
    return QStringLiteral("Текст со временем строк (*)");
}

QString RecordDialog::rawFilter()
{
    return QStringLiteral("Байты устройства без изменений (*)");
}
