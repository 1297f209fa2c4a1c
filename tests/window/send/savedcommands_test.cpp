/*
 * Checks the row of saved commands from clicks, keys and menus down to the bytes they produce, and
 * the dialog that edits one command. The fixture puts a log, the command row and the add button in
 * a window and gives the control two substitutes: a send hook that records into sent_, and a
 * repeat whose sends land in repeated_. What the control says to the user is caught by the
 * messages_ spy, and what it stores is read back from a settings file in a temporary directory.
 * The control must exist before its spy, and pending settings must be written before the file is
 * read.
 */
#include "send/commandrepeat.h"
#include "window/common/settings.h"
#include "window/log/logview.h"
#include "window/send/savedcommanddialog.h"
#include "window/send/savedcommandsbar.h"
#include "window/send/savedcommandscontrol.h"
#include "window/send/sendpanel.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace
{

constexpr int kWaitMs = 5000;

// Makes a plain text command, not hex, that a click sends once. With the default ending, the text
// "first" goes out as "first\r".
SavedCommand command(const char* name, const char* text, LineEnding ending = LineEnding::Cr)
{
    return {QString::fromUtf8(name), QString::fromUtf8(text), false, ending, {}};
}

QStringList names(const QList<SavedCommand>& commands)
{
    QStringList list;
    for (const SavedCommand& each : commands)
        list.append(each.name);
    return list;
}

// A file that cannot be opened gives the same empty array as an empty one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The log, the row of commands and the "+" in a window; what the commands send is recorded
// instead of queued, and the settings are a file of the test's own.
class SavedCommandsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window_);
        view_ = new LogView(&window_);
        layout->addWidget(view_);
        makeControl();
        window_.resize(441, 300);
        window_.show();
        // Shown is not enough: the key tests need an active window, as a widget has keyboard focus
        // only within one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        view_->setFocus();
    }

    // Called again by a test to imitate a new start on the current settings_. The spy can be
    // attached only after the constructor returns, so a message emitted inside the constructor
    // would be missed.
    void makeControl()
    {
        control_ = std::make_unique<SavedCommandsControl>(
            *settings_, repeat_,
            SavedCommandsControl::Hooks{[this](const QByteArray& bytes) {
                                            // The returned string is the reason for not sending;
                                            // while refusal_ is empty the send counts as done and
                                            // no message follows.
                                            sent_.append(bytes);
                                            return refusal_;
                                        },
                                        [] { return command("", "status all"); }},
            &window_);
        messages_ = std::make_unique<QSignalSpy>(control_.get(), &SavedCommandsControl::message);
        window_.layout()->addWidget(control_->row());
        window_.layout()->addWidget(control_->addButton());
    }

    // The commands the settings file holds, as a new start reads them.
    QList<SavedCommand> kept()
    {
        // Forces any pending change out to the file, then reads it with a separate Settings
        // object, so the result comes from the disk and not from the control's memory.
        settings_->writeNow();
        return savedcommands::read(Settings(settingsPath_).savedCommands()).commands;
    }

    SavedCommandsBar* bar() const { return control_->bar(); }

    // The order matters: the path is built from dir_, settings_ from the path, and control_ comes
    // after the settings, the repeat and the window it is given, so that it is destroyed before
    // them.
    QTemporaryDir dir_;
    QString settingsPath_ = dir_.filePath(QStringLiteral("settings.conf"));
    std::unique_ptr<Settings> settings_ = std::make_unique<Settings>(settingsPath_, 0ms);
    QList<QByteArray> sent_;
    QString refusal_;
    QList<QByteArray> repeated_;
    // Numbers the sends from 1 by the length of the list and reports no refusal, so a repeat goes
    // on until something stops it.
    CommandRepeat repeat_{[this](const QByteArray& bytes) {
        repeated_.append(bytes);
        return CommandRepeat::Sent{quint64(repeated_.size()), {}};
    }};
    QWidget window_;
    LogView* view_ = nullptr;
    std::unique_ptr<SavedCommandsControl> control_;
    std::unique_ptr<QSignalSpy> messages_;
};

TEST_F(SavedCommandsTest, TheRowShowsOnlyWhileThereAreCommandsAndTheyAreKept)
{
    EXPECT_FALSE(control_->row()->isVisible());
    EXPECT_EQ(control_->addButton()->toolTip(), QStringLiteral("Сохранить команду…"));

    control_->add(command("Сброс", "reset", LineEnding::CrLf));
    ASSERT_TRUE(control_->row()->isVisible());
    EXPECT_EQ(bar()->button(0)->text(), QStringLiteral("Сброс"));
    EXPECT_EQ(bar()->button(0)->toolTip(),
              QStringLiteral("Текст: reset\nКонец строки: CR LF\nКлавиши: Alt+1"));
    // Read from the file, so adding a command must store it without any further call.
    EXPECT_EQ(names(kept()), QStringList{QStringLiteral("Сброс")});

    control_->remove(0);
    EXPECT_FALSE(control_->row()->isVisible());
    EXPECT_TRUE(kept().isEmpty());
}

TEST_F(SavedCommandsTest, AClickSendsTheCommandsBytesAndSaysWhyNot)
{
    control_->add(command("a", "first"));
    // The text is read as hex here: "1b 5b 41" becomes the three bytes ESC, "[" and "A", and no
    // line ending is added.
    control_->add({QStringLiteral("b"), QStringLiteral("1b 5b 41"), true, LineEnding::None, {}});
    // The second command is clicked first, so the order in sent_ proves it follows the clicks and
    // not the row.
    QTest::mouseClick(bar()->button(1), Qt::LeftButton);
    QTest::mouseClick(bar()->button(0), Qt::LeftButton);
    EXPECT_EQ(sent_, (QList<QByteArray>{"\x1b[A", "first\r"}));

    refusal_ = QStringLiteral("Не отправлено: устройство не подключено");
    QTest::mouseClick(bar()->button(0), Qt::LeftButton);
    // Three clicks but one message: the two that were sent said nothing.
    ASSERT_EQ(messages_->size(), 1);
    EXPECT_EQ(messages_->first().at(0).toString(),
              QStringLiteral("Команда «a». Не отправлено: устройство не подключено"));
}

TEST_F(SavedCommandsTest, AltDigitInTheLogSendsThatCommandAndNothingReachesTheDevice)
{
    // Catches whatever the log would pass to the device as typed input, so an Alt+digit that leaks
    // through is seen.
    QSignalSpy typed(view_, &LogView::bytesTyped);
    for (const char* name : {"one", "two", "three"})
        control_->add(command(name, name));
    ASSERT_TRUE(view_->hasFocus());

    QTest::keyClick(view_, Qt::Key_2, Qt::AltModifier);
    QTest::keyClick(view_, Qt::Key_1, Qt::AltModifier);
    // No command under Alt+9: nothing is sent, and the key still is not the device's.
    QTest::keyClick(view_, Qt::Key_9, Qt::AltModifier);
    // Alt+2 came first, so "two" leads; Alt+9 added no entry.
    EXPECT_EQ(sent_, (QList<QByteArray>{"two\r", "one\r"}));
    EXPECT_TRUE(typed.isEmpty()) << typed.first().at(0).toByteArray().toStdString();

    // Other keys still go to the device.
    QTest::keyClick(view_, Qt::Key_2);
    ASSERT_EQ(typed.size(), 1);
    EXPECT_EQ(typed.first().at(0).toByteArray(), QByteArray("2"));
}

TEST_F(SavedCommandsTest, CommandsMoveAreEditedAndDeletedAndTheirKeysFollow)
{
    for (const char* name : {"a", "b", "c"})
        control_->add(command(name, name));
    // The second argument is a shift, not a target index: moving 0 by 1 turns a, b, c into b, a,
    // c.
    control_->move(0, 1);
    EXPECT_EQ(names(control_->commands()), (QStringList{"b", "a", "c"}));
    // The first command cannot go left nor the last one right; both calls must leave the order
    // alone instead of wrapping round.
    control_->move(0, -1);
    control_->move(2, 1);
    EXPECT_EQ(names(control_->commands()), (QStringList{"b", "a", "c"})) << "past either end";
    // Keys belong to positions: "a" now stands second and has Alt+2, though it was added first.
    EXPECT_TRUE(bar()->button(1)->toolTip().endsWith(QStringLiteral("Alt+2")));

    // From b, a, c the replacement gives b, A, c, and the removal then gives A, c. Alt+1 must
    // therefore send the edited text "new".
    control_->replace(1, command("A", "new"));
    control_->remove(0);
    EXPECT_EQ(names(control_->commands()), (QStringList{"A", "c"}));
    EXPECT_EQ(bar()->button(0)->text(), QStringLiteral("A"));
    // An index past the end gives null, not the button of a removed command.
    EXPECT_EQ(bar()->button(2), nullptr);
    QTest::keyClick(view_, Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(sent_, QList<QByteArray>{"new\r"});
    EXPECT_EQ(kept(), control_->commands());
}

TEST_F(SavedCommandsTest, TheContextMenuMovesAndDeletes)
{
    for (const char* name : {"a", "b", "c"})
        control_->add(command(name, name));
    // Builds a new menu on each call, so its entries reflect the current order, and triggers the
    // one with the given text. The text has to include the "&" of the mnemonic, since
    // QAction::text() keeps it.
    const auto entry = [this](int index, const QString& text) -> QAction* {
        std::unique_ptr<QMenu> menu = bar()->menuFor(index);
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                EXPECT_TRUE(action->isEnabled()) << text.toStdString();
                action->trigger();
                return action;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    };
    // "c" goes left from the end, giving a, c, b; deleting index 0 then removes "a".
    entry(2, QStringLiteral("&Левее"));
    EXPECT_EQ(names(control_->commands()), (QStringList{"a", "c", "b"}));
    entry(0, QStringLiteral("&Удалить"));
    EXPECT_EQ(names(control_->commands()), (QStringList{"c", "b"}));

    const std::unique_ptr<QMenu> first = bar()->menuFor(0);
    QStringList texts;
    for (const QAction* action : first->actions())
        texts.append(action->text());
    // The empty text is the separator. It counts as an action too, which matters when entries are
    // picked by index, as below.
    EXPECT_EQ(texts, (QStringList{"&Изменить…", "&Левее", "&Правее", "&Удалить", "",
                                  "&Экспорт команд…", "И&мпорт команд…"}));
    EXPECT_FALSE(first->actions()[1]->isEnabled()) << "the first cannot go left";
}

TEST_F(SavedCommandsTest, ARepeatsClickStartsAndStopsItAndTheStripShowsIt)
{
    // A stand-alone panel joined to the control by the repeatChanged signal alone, so its text
    // shows what that signal carries.
    SendPanel panel;
    QObject::connect(control_.get(), &SavedCommandsControl::repeatChanged, &panel,
                     &SendPanel::showRepeat);
    SavedCommand poll = command("Опрос", "p");
    poll.repeat = 100ms;
    control_->add(poll);
    // The arrow marks a repeating command on its button; the stored name stays without it.
    EXPECT_EQ(bar()->button(0)->text(), QStringLiteral("↻ Опрос"));

    QTest::mouseClick(bar()->button(0), Qt::LeftButton);
    EXPECT_TRUE(repeat_.isRunning());
    // The first send comes with the click, not one interval later. It goes through repeat_, so the
    // one-time send hook sees nothing.
    EXPECT_EQ(repeated_, QList<QByteArray>{"p\r"});
    EXPECT_TRUE(sent_.isEmpty());
    EXPECT_TRUE(bar()->button(0)->isChecked());
    EXPECT_EQ(panel.text(), QStringLiteral("Повтор «Опрос» каждые 100 мс"));
    EXPECT_FALSE(panel.isHidden());
    const auto* stop = panel.findChild<QToolButton*>(QStringLiteral("sendStop"));
    ASSERT_TRUE(stop);
    // isVisibleTo() asks whether the button would be seen if the panel were, so the check does not
    // hang on the panel being on screen.
    EXPECT_TRUE(stop->isVisibleTo(&panel)) << "the repeat is stopped where a send is";
    EXPECT_EQ(stop->toolTip(), QStringLiteral("Остановить повтор"));

    // A message has its time; the repeat shows again after it.
    panel.showMessage(QStringLiteral("Отправлено 10 байт"));
    EXPECT_EQ(panel.text(), QStringLiteral("Отправлено 10 байт"));
    // An empty message ends the previous one at once, without waiting for its time to pass.
    panel.showMessage({});
    EXPECT_EQ(panel.text(), QStringLiteral("Повтор «Опрос» каждые 100 мс"));

    // The shortcut acts as a click does, so on a running repeat it stops it.
    QTest::keyClick(view_, Qt::Key_1, Qt::AltModifier);
    EXPECT_FALSE(repeat_.isRunning());
    EXPECT_FALSE(bar()->button(0)->isChecked());
    EXPECT_TRUE(panel.isHidden());
}

TEST_F(SavedCommandsTest, ARepeatThatStopsByItselfSaysWhy)
{
    SavedCommand poll = command("Опрос", "p");
    poll.repeat = 10ms;
    control_->add(poll);
    // Attached before the start, so that the last entry is the change caused by the stop and not
    // the one that announced the repeat.
    QSignalSpy repeats(control_.get(), &SavedCommandsControl::repeatChanged);
    control_->startRepeat(0);
    // As the device going away stops it.
    emit repeat_.stopped(QStringLiteral("Не отправлено: устройство не подключено"));
    ASSERT_EQ(messages_->size(), 1);
    EXPECT_EQ(messages_->first().at(0).toString(),
              QStringLiteral("Повтор «Опрос» остановлен. Не отправлено: устройство не подключено"));
    // An empty text tells the strip that no repeat is left to show.
    EXPECT_EQ(repeats.last().at(0).toString(), QString());
}

TEST_F(SavedCommandsTest, CommandsInTheSettingsThatDoNotParseAreIgnoredAndKeptUntilAChange)
{
    // Valid JSON of the right type but with a version above 1, the newest the program understands,
    // so it is refused for the version alone.
    settings_->setSavedCommands(R"({"type": "quellon-saved-commands", "version": 9})");
    settings_->writeNow();
    const QByteArray before = contents(settingsPath_);
    // Read again from the file, so the control meets the text as it would at a new start.
    settings_ = std::make_unique<Settings>(settingsPath_, 0ms);
    // The capture has to enclose makeControl(), because the complaint is printed while the control
    // is being built.
    testing::internal::CaptureStderr();
    makeControl();
    const std::string stderrText = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(control_->commands().isEmpty());
    EXPECT_NE(stderrText.find("the saved commands in the settings do not parse"), std::string::npos)
        << stderrText;
    // The message reaches the spy through the event loop, after the constructor is done; that is
    // why the spy made in makeControl() can still catch it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages_->isEmpty(); }, kWaitMs));
    EXPECT_EQ(messages_->size(), 1);
    EXPECT_TRUE(messages_->first().at(0).toString().contains(
        QStringLiteral("версия файла 9 новее той, что понимает программа (1)")));
    // Another write must give back the same bytes: a list that could not be read is not replaced
    // by an empty one.
    settings_->writeNow();
    EXPECT_EQ(contents(settingsPath_), before);

    // The first change does replace it, and the file then holds just the new command.
    control_->add(command("new", "n"));
    EXPECT_EQ(names(kept()), QStringList{QStringLiteral("new")});
}

TEST_F(SavedCommandsTest, ExportedCommandsImportByNameAndABadFileChangesNothing)
{
    control_->add(command("a", "first"));
    control_->add(command("b", "second"));
    const QString file = dir_.filePath(QStringLiteral("team.json"));
    control_->exportTo(file);
    EXPECT_EQ(savedcommands::read(contents(file)).commands, control_->commands());

    // Another's list: "b" is replaced where it stands, "c" comes after.
    control_->remove(0);
    control_->replace(0, command("b", "old"));
    control_->add(command("c", "third"));
    QFile(file).remove();
    control_->exportTo(file);
    // Now the own list becomes "b" as "mine" and "z". The import finds "b" by name and replaces it
    // at index 0, then appends "c" after "z": one replaced, one added.
    control_->remove(1);
    control_->replace(0, command("b", "mine"));
    control_->add(command("z", "last"));
    control_->importFrom(file);
    EXPECT_EQ(names(control_->commands()), (QStringList{"b", "z", "c"}));
    EXPECT_EQ(control_->commands()[0].text, QStringLiteral("old"));
    EXPECT_EQ(messages_->last().at(0).toString(),
              QStringLiteral("Из «team.json» добавлено команд: 1, заменено: 1"));

    const QString damaged = dir_.filePath(QStringLiteral("damaged.json"));
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The first 40 bytes break off inside the JSON, so parsing fails before any command is taken.
    out.write(contents(file).left(40));
    out.close();
    const QList<SavedCommand> before = control_->commands();
    control_->importFrom(damaged);
    // The import is all or nothing: the list stays equal to the copy taken before it.
    EXPECT_EQ(control_->commands(), before);
    EXPECT_TRUE(messages_->last().at(0).toString().startsWith(
        QStringLiteral("Команды из «damaged.json» не загружены: не JSON")));
    // The directory "absent" does not exist, so the export fails and the message names the file
    // without its path.
    control_->exportTo(dir_.filePath(QStringLiteral("absent/team.json")));
    EXPECT_EQ(messages_->last().at(0).toString(),
              QStringLiteral("Команды не сохранены в «team.json»: путь не найден"));
}

TEST(SavedCommandDialog, ACommandThatCannotBeSentCannotBeSavedAndTheDialogSaysWhy)
{
    // Given a command without a name, the dialog proposes one from its text, cut after a whole
    // word and ended with an ellipsis.
    SavedCommandDialog dialog(QStringLiteral("Сохранить команду"),
                              command("", "status all of the device's parts"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("commandName"));
    auto* text = dialog.findChild<QLineEdit*>(QStringLiteral("commandText"));
    auto* hex = dialog.findChild<QCheckBox*>(QStringLiteral("commandHex"));
    auto* why = dialog.findChild<QLabel*>(QStringLiteral("commandRefusal"));
    QPushButton* save = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(name && text && hex && why && save);
    EXPECT_EQ(name->text(), QStringLiteral("status all of…"));
    EXPECT_TRUE(save->isEnabled());

    // The character has no code in Windows-1251, so the text could not be turned into bytes, and
    // the reason is the one a send would give.
    text->setText(QStringLiteral("ok 你"));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(why->text(), QStringLiteral("Не отправлено: «你» (U+4F60) нет в Windows-1251"));
    // Valid both ways: as text it is seven characters, as hex three bytes, the last written with a
    // single digit.
    text->setText(QStringLiteral("1b 5b 4"));
    EXPECT_TRUE(save->isEnabled());
    hex->setChecked(true);
    EXPECT_TRUE(save->isEnabled()) << "a lone digit is a byte";
    // "g" is not a hex digit, and the box is still checked, so this text is refused.
    text->setText(QStringLiteral("1b 5g"));
    EXPECT_FALSE(save->isEnabled());
    // The bytes are valid now, so the missing name is what keeps the button disabled.
    name->clear();
    text->setText(QStringLiteral("0d"));
    EXPECT_FALSE(save->isEnabled()) << "a button needs a name";
    name->setText(QStringLiteral("Ввод"));
    EXPECT_TRUE(save->isEnabled());
    // The line ending was never touched, so it comes back as the CR the dialog was opened with.
    EXPECT_EQ(
        dialog.command(),
        (SavedCommand{QStringLiteral("Ввод"), QStringLiteral("0d"), true, LineEnding::Cr, {}}));
}

} // namespace
