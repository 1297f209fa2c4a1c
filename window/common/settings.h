#pragma once

#include "record/recordformat.h"
#include "window/common/settingsfile.h"

#include <QSize>
#include <QStringList>
#include <chrono>

// What the terminal keeps between runs, in
// $XDG_CONFIG_HOME/quellon-debug-terminal/quellon-debug-terminal.conf. Read when made; a change
// reaches the file off the window's thread, kWriteDelay after the last one, or when this is
// destroyed. A file that cannot be read or written, or something else at its path, is ignored
// with one line on stderr: the terminal goes on with what it has. The window has one, which its
// parts share; another made meanwhile sees its changes once they are written.
class Settings
{
public:
    static constexpr std::chrono::milliseconds kWriteDelay{500};

    Settings();
    // The settings in this file instead, for tests.
    explicit Settings(const QString& fileName, std::chrono::milliseconds writeDelay = kWriteDelay);
    // What waits for its write goes to the file now: the window's end may not destroy this.
    void writeNow() { settings_.writeNow(); }

    // Pauses in a paste or a file sent to the device: after each line and after each byte.
    static constexpr std::chrono::milliseconds kMaxLinePause{10'000};
    static constexpr std::chrono::milliseconds kMaxBytePause{1'000};
    std::chrono::milliseconds linePause() const;
    void setLinePause(std::chrono::milliseconds pause);
    std::chrono::milliseconds bytePause() const;
    void setBytePause(std::chrono::milliseconds pause);

    // The time column at the left of the log, and its second form: the time since the line before.
    bool lineTimesShown() const;
    void setLineTimesShown(bool shown);
    bool lineTimeDeltas() const;
    void setLineTimeDeltas(bool deltas);

    // The log's font size in points: the standard 8 where none is kept, within 6 to 32.
    int fontSize() const;
    void setFontSize(int points);
    // Whether escape sequences are read for their colours (on where nothing is kept).
    bool coloursShown() const;
    void setColoursShown(bool shown);
    // Whether hex rows show their bytes as characters beside them (off where nothing is kept).
    bool hexCharsShown() const;
    void setHexCharsShown(bool shown);
    // Whether the log's terminal keys and line editing are on (off where nothing is kept).
    bool terminalKeys() const;
    void setTerminalKeys(bool on);
    // The find bar's switch for telling capitals from small letters.
    bool findMatchesCase() const;
    void setFindMatchesCase(bool matchCase);
    // Where the record dialog was last given a file, and in which form; empty and Text at first.
    QString recordFolder() const;
    void setRecordFolder(const QString& folder);
    RecordFormat recordFormat() const;
    void setRecordFormat(RecordFormat format);
    // The saved commands, as the text of their file (send/savedcommand.h); empty when none was
    // kept. Read as it is: what does not parse stays in the file until the commands change.
    QByteArray savedCommands() const;
    void setSavedCommands(const QByteArray& document);
    // The send line: whether it is shown, the commands sent from it (oldest first; none where the
    // file holds something else there, said once on stderr), the name of the line ending chosen
    // ("cr", "lf", "crlf", "none"; empty where none was) and whether its text is hex.
    bool sendLineShown() const;
    void setSendLineShown(bool shown);
    QStringList sendHistory() const;
    void setSendHistory(const QStringList& commands);
    QString sendLineEnding() const;
    void setSendLineEnding(const QString& name);
    bool sendHex() const;
    void setSendHex(bool hex);
    // The main window's outer size as the user left it; empty until then. Never its place.
    QSize windowSize() const;
    void setWindowSize(QSize size);

private:
    std::chrono::milliseconds readPause(const QString& key, std::chrono::milliseconds max) const;
    void write(const QString& key, const QVariant& value);

    SettingsFile settings_;
};
