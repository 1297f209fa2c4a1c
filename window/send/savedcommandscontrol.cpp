/*
 * Keeps the list of saved commands and ties the button row, dialogs, settings, files and repeat to
 * it. The row and the Alt+digit keys pass an index to a method here; an edit changes commands_,
 * then changed() stores the list and show() hands it back to the row. repeating_ is the place of
 * the running repeat, or -1, so moving, replacing or removing commands has to carry it along or
 * stop the repeat first. stopRepeat() only asks the repeat to stop; the handler of
 * CommandRepeat::stopped resets repeating_.
 */
#include "window/send/savedcommandscontrol.h"

#include "files/fileerror.h"
#include "files/filereplacement.h"
#include "files/smallfile.h"
#include "send/commandrepeat.h"
#include "send/savedcommandtexts.h"
#include "window/common/filedialog.h"
#include "window/common/settings.h"
#include "window/send/savedcommanddialog.h"
#include "window/send/savedcommandsbar.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

namespace
{
constexpr int kKeyedCommands = 9;

// Holds what export and import share; the caller adds the mode, the accept label and the handler.
// The dialog deletes itself on closing, so it must not be kept.
FileDialog* commandsFileDialog(QWidget* window, const QString& title, const char* name)
{
    auto* dialog = new FileDialog(window, title);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Файл:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Тип:"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    dialog->setNameFilters({QStringLiteral("Команды (*.json)"), QStringLiteral("Все файлы (*)")});
    dialog->setDefaultSuffix(QStringLiteral("json"));
    return dialog;
}
} // namespace

SavedCommandsControl::SavedCommandsControl(Settings& settings, CommandRepeat& repeat, Hooks hooks,
                                           QWidget* window)
    : QObject(window), settings_(settings), repeat_(repeat), hooks_(std::move(hooks)),
      window_(window), bar_(new SavedCommandsBar(window))
{
    auto* exportAction = new QAction(QStringLiteral("&Экспорт команд…"), this);
    connect(exportAction, &QAction::triggered, this, &SavedCommandsControl::askForExport);
    auto* importAction = new QAction(QStringLiteral("И&мпорт команд…"), this);
    connect(importAction, &QAction::triggered, this, &SavedCommandsControl::askForImport);
    // The same two actions also go into the add button's menu below, so each has one handler for
    // both places.
    bar_->setSharedActions({exportAction, importAction});

    addButton_ = new QToolButton(window);
    addButton_->setObjectName(QStringLiteral("saveCommand"));
    addButton_->setText(QStringLiteral("+"));
    addButton_->setToolTip(QStringLiteral("Сохранить команду…"));
    // The export and import under its arrow: the row is hidden while there is no command.
    auto* menu = new QMenu(addButton_);
    menu->addAction(QStringLiteral("&Сохранить команду…"), this, &SavedCommandsControl::askToAdd);
    menu->addSeparator();
    menu->addActions({exportAction, importAction});
    addButton_->setMenu(menu);
    addButton_->setPopupMode(QToolButton::MenuButtonPopup);
    connect(addButton_, &QToolButton::clicked, this, &SavedCommandsControl::askToAdd);

    // All nine keys exist from the start, however short the list is; activate() ignores an index
    // with no command.
    for (int i = 0; i < kKeyedCommands; ++i) {
        auto* key = new QAction(this);
        // Qt's digit key codes are consecutive: i = 0 gives Alt+1 and i = 8 gives Alt+9.
        key->setShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)));
        key->setShortcutContext(Qt::WindowShortcut);
        connect(key, &QAction::triggered, this, [this, i] { activate(i); });
        // A shortcut works only once its action has been added to a widget.
        window->addAction(key);
    }

    connect(bar_, &SavedCommandsBar::sendRequested, this, &SavedCommandsControl::activate);
    connect(bar_, &SavedCommandsBar::editRequested, this, &SavedCommandsControl::askToEdit);
    connect(bar_, &SavedCommandsBar::moveRequested, this, &SavedCommandsControl::move);
    connect(bar_, &SavedCommandsBar::deleteRequested, this, &SavedCommandsControl::remove);
    connect(bar_, &SavedCommandsBar::repeatRequested, this,
            [this](int index, bool start) { start ? startRepeat(index) : stopRepeat(); });
    // An empty reason ends the repeat without a message. repeating_ is cleared before show(), so
    // that the button comes up again.
    connect(&repeat_, &CommandRepeat::stopped, this, [this](const QString& reason) {
        if (!reason.isEmpty())
            emit message(savedcommandtexts::repeatStopped(repeat_.name(), reason));
        repeating_ = -1;
        emit repeatChanged({});
        show();
    });

    // Settings with nothing kept mean an empty list, not a text that fails to parse.
    const QByteArray kept = settings_.savedCommands();
    const savedcommands::Read read =
        kept.isEmpty() ? savedcommands::Read{} : savedcommands::read(kept);
    if (read.refusal.isEmpty()) {
        commands_ = read.commands;
    } else {
        std::fprintf(stderr, "quellon-debug-terminal: the saved commands in the settings do not "
                             "parse; ignored, and kept until the commands change\n");
        // Once whoever shows messages has been connected.
        QMetaObject::invokeMethod(
            this,
            [this, why = read.refusal] { emit message(savedcommandtexts::settingsUnread(why)); },
            Qt::QueuedConnection);
    }
    // Not changed(): after a failed read that would write the empty list over the kept text.
    show();
}

QWidget* SavedCommandsControl::row() const
{
    return bar_;
}

QAbstractButton* SavedCommandsControl::addButton() const
{
    return addButton_;
}

void SavedCommandsControl::add(const SavedCommand& command)
{
    commands_.append(command);
    changed();
}

void SavedCommandsControl::replace(int index, const SavedCommand& command)
{
    if (index < 0 || index >= commands_.size())
        return;
    // The repeat sends what the command was.
    if (index == repeating_)
        stopRepeat();
    commands_[index] = command;
    changed();
}

void SavedCommandsControl::move(int index, int by)
{
    const int to = index + by;
    if (index < 0 || index >= commands_.size() || to < 0 || to >= commands_.size())
        return;
    commands_.move(index, to);
    // The repeat follows its command. With the repeat at 2, moving 2 by -1 makes it 1, and so does
    // moving 1 by 1, since the two trade places. This relies on steps of one, which is what the
    // row's menu sends.
    if (repeating_ == index)
        repeating_ = to;
    else if (repeating_ == to)
        repeating_ = index;
    changed();
}

void SavedCommandsControl::remove(int index)
{
    if (index < 0 || index >= commands_.size())
        return;
    // Removing an earlier command slides the repeating one down: from 3 to 2 when 1 is removed.
    // With no repeat, -1 is below every valid index and stays as it is.
    if (index == repeating_)
        stopRepeat();
    else if (index < repeating_)
        --repeating_;
    commands_.removeAt(index);
    changed();
}

void SavedCommandsControl::activate(int index)
{
    if (index < 0 || index >= commands_.size())
        return;
    // A command without a repeat is sent once; one with a repeat is switched on or off by the same
    // click or key.
    if (!commands_[index].repeat)
        send(index);
    else if (index == repeating_)
        stopRepeat();
    else
        startRepeat(index);
    // A click on a repeat's button toggles its look; the row shows what is so.
    show();
}

// The index must be valid: activate() has checked it.
void SavedCommandsControl::send(int index)
{
    const SavedCommand& command = commands_[index];
    const CommandBytes bytes = command.bytes();
    // A command that cannot be turned into bytes never reaches the hook; an empty answer from the
    // hook counts as sent.
    const QString refusal = bytes.refusal.isEmpty() ? hooks_.send(bytes.bytes) : bytes.refusal;
    if (!refusal.isEmpty())
        emit message(savedcommandtexts::notSent(command.name, refusal));
}

void SavedCommandsControl::startRepeat(int index)
{
    // Checked here too, because the row's menu comes straight to this method without passing
    // activate().
    if (index < 0 || index >= commands_.size() || !commands_[index].repeat)
        return;
    const SavedCommand& command = commands_[index];
    const CommandBytes bytes = command.bytes();
    if (!bytes.refusal.isEmpty()) {
        emit message(savedcommandtexts::notSent(command.name, bytes.refusal));
        return;
    }
    repeat_.start(command.name, bytes.bytes, *command.repeat);
    // A repeat the device refused at once has stopped already.
    if (!repeat_.isRunning())
        return;
    // Set only after start(), because a stopped signal emitted during that call would reset it to
    // -1.
    repeating_ = index;
    emit repeatChanged(savedcommandtexts::repeating(command.name, repeat_.period()));
    show();
}

void SavedCommandsControl::stopRepeat()
{
    // repeating_ is left to the handler of the stopped signal, which also refreshes the row.
    repeat_.stop();
}

void SavedCommandsControl::importFrom(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const SmallFile file = readSmallFile(path, savedcommands::kFileLimit);
    // A file that could not be read is given the form of a failed parse, so one test below covers
    // both, before the list is touched.
    const savedcommands::Read read = file.refusal.isEmpty() ? savedcommands::read(file.bytes)
                                                            : savedcommands::Read{{}, file.refusal};
    if (!read.refusal.isEmpty()) {
        emit message(savedcommandtexts::notImported(name, read.refusal));
        return;
    }
    qsizetype replaced = 0;
    for (const SavedCommand& command : read.commands) {
        // The name decides: a known one is overwritten in place and keeps its button and key, a
        // new one goes to the end. The search also sees what this loop has appended, so a new name
        // that stands twice in the file ends as one command with the later content, counted as one
        // added and one replaced.
        const auto same =
            std::find_if(commands_.begin(), commands_.end(),
                         [&](const SavedCommand& kept) { return kept.name == command.name; });
        if (same == commands_.end()) {
            commands_.append(command);
            continue;
        }
        // The iterator stays valid across the stop, since the stopped handler leaves commands_
        // alone.
        if (same - commands_.begin() == repeating_)
            stopRepeat();
        *same = command;
        ++replaced;
    }
    // Called once after the loop, so the settings are written once for the whole import.
    changed();
    emit message(savedcommandtexts::imported(name, read.commands.size() - replaced, replaced));
}

void SavedCommandsControl::exportTo(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    FileReplacement file(path);
    // Success is reported only when both steps succeed; a failed write skips the commit.
    if (file.write(savedcommands::write(commands_)) && file.commit())
        emit message(savedcommandtexts::exported(name, commands_.size()));
    else
        emit message(savedcommandtexts::notExported(name, fileErrorReason(file.error())));
}

void SavedCommandsControl::askToAdd()
{
    // Without this hook the dialog starts from a blank command.
    const SavedCommand initial = hooks_.fieldContent ? hooks_.fieldContent() : SavedCommand{};
    auto* dialog = new SavedCommandDialog(QStringLiteral("Сохранить команду"), initial, window_);
    dialog->setObjectName(QStringLiteral("saveCommandDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the result is read in this handler, while the dialog still
    // exists.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { add(dialog->command()); });
    dialog->open();
}

void SavedCommandsControl::askToEdit(int index)
{
    if (index < 0 || index >= commands_.size())
        return;
    auto* dialog =
        new SavedCommandDialog(QStringLiteral("Изменить команду"), commands_[index], window_);
    dialog->setObjectName(QStringLiteral("editCommandDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The list may have changed while the dialog was open: the command is found again.
    const SavedCommand before = commands_[index];
    connect(dialog, &QDialog::accepted, this, [this, dialog, before] {
        // Found by value, so after a move the edit lands on the command's new place. If the
        // command was deleted or altered meanwhile, the result is -1 and the edit is dropped;
        // among equal commands the first is taken.
        const qsizetype now = commands_.indexOf(before);
        if (now >= 0)
            replace(int(now), dialog->command());
    });
    dialog->open();
}

void SavedCommandsControl::askForExport()
{
    FileDialog* dialog =
        commandsFileDialog(window_, QStringLiteral("Экспорт команд"), "exportCommandsDialog");
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Сохранить"));
    dialog->selectFile(QStringLiteral("команды.json"));
    connect(dialog, &QFileDialog::fileSelected, this, &SavedCommandsControl::exportTo);
    dialog->open();
}

void SavedCommandsControl::askForImport()
{
    FileDialog* dialog =
        commandsFileDialog(window_, QStringLiteral("Импорт команд"), "importCommandsDialog");
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Only what can be read: a pipe or a device could keep the window waiting.
    dialog->setFilter(dialog->filter() & ~QDir::System);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
    connect(dialog, &QFileDialog::fileSelected, this, &SavedCommandsControl::importFrom);
    dialog->open();
}

// Adding, replacing, moving, removing and importing all end here. The whole list is written each
// time, so the first change after unreadable settings replaces the text that was kept.
void SavedCommandsControl::changed()
{
    settings_.setSavedCommands(savedcommands::write(commands_));
    show();
}

// Kept apart from changed() so that a repeat's start or stop refreshes the row without writing the
// settings.
void SavedCommandsControl::show()
{
    bar_->setCommands(commands_, repeating_);
}
