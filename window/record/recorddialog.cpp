#include "window/record/recorddialog.h"

#include "record/recordmessages.h"

#include <QFileInfo>

RecordDialog::RecordDialog(const RecordTarget& suggested, QWidget* parent)
    : FileDialog(parent, QStringLiteral("Записывать в файл (дописывается в конец)"))
{
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    setLabelText(QFileDialog::FileName, QStringLiteral("Файл:"));
    setLabelText(QFileDialog::FileType, QStringLiteral("Формат:"));
    setLabelText(QFileDialog::Accept, QStringLiteral("Записывать"));
    setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    // Every filter lists every file: the choice among them is the record's format, shown by its
    // name alone.
    setOption(QFileDialog::HideNameFilterDetails);
    setNameFilters(filters());
    selectNameFilter(filters().value(int(suggested.format)));
    offer(suggested.path);
}

void RecordDialog::offer(const QString& path)
{
    // A folder that is missing (why a record failed, perhaps) cannot be shown: the dialog opens
    // in the nearest one that is there, with the rest of the path as the name, to be corrected.
    QFileInfo folder(QFileInfo(path).absolutePath());
    QString name = QFileInfo(path).fileName();
    while (!folder.isDir() && !folder.isRoot()) {
        name = folder.fileName() + u'/' + name;
        folder.setFile(folder.path());
    }
    setDirectory(folder.absoluteFilePath());
    selectFile(name);
}

RecordTarget RecordDialog::target() const
{
    // Qt gives the filter as it shows it, without its pattern, where the details are hidden.
    const QString chosen = selectedNameFilter().section(QStringLiteral(" ("), 0, 0);
    RecordFormat format = RecordFormat::Text;
    for (const RecordFormat form : {RecordFormat::TextWithTimes, RecordFormat::Raw}) {
        if (chosen == recordmessages::formName(form))
            format = form;
    }
    return {selectedFiles().value(0), format};
}

QStringList RecordDialog::filters()
{
    return {textFilter(), timesFilter(), rawFilter()};
}

QString RecordDialog::textFilter()
{
    return recordmessages::formName(RecordFormat::Text) + QStringLiteral(" (*)");
}

QString RecordDialog::timesFilter()
{
    return recordmessages::formName(RecordFormat::TextWithTimes) + QStringLiteral(" (*)");
}

QString RecordDialog::rawFilter()
{
    return recordmessages::formName(RecordFormat::Raw) + QStringLiteral(" (*)");
}
