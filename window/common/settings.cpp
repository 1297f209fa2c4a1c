/*
 * Gives each kept choice a typed getter and setter over one SettingsFile. A getter turns the
 * stored QVariant, which a hand edit may have made into anything, into a usable value: a default,
 * a clamped number or an empty result. The setters store what they are given without a range
 * check, so limits such as the font's hold at reading. A change is seen by the next getter at
 * once, while the file follows later.
 */
#include "window/common/settings.h"

#include "window/common/loglook.h"

#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

namespace
{
const QString kApplication = QStringLiteral("quellon-debug-terminal");
// The part before the slash becomes a section of the INI file, here [send]. Renaming a key drops
// what users have kept under the old one.
const QString kLinePause = QStringLiteral("send/linePauseMs");
const QString kBytePause = QStringLiteral("send/bytePauseMs");
const QString kLineTimesShown = QStringLiteral("log/lineTimes");
const QString kLineTimeDeltas = QStringLiteral("log/lineTimeDeltas");
const QString kFontSize = QStringLiteral("log/fontSize");
const QString kColours = QStringLiteral("log/colours");
const QString kHexChars = QStringLiteral("log/hexChars");
const QString kTerminalKeys = QStringLiteral("log/terminalKeys");
const QString kFindMatchesCase = QStringLiteral("find/matchCase");
const QString kRecordFolder = QStringLiteral("record/folder");
const QString kRecordFormat = QStringLiteral("record/format");
const QString kSavedCommands = QStringLiteral("send/commands");
const QString kWindowSize = QStringLiteral("window/size");
const QString kSendLineShown = QStringLiteral("send/lineShown");
const QString kSendHistory = QStringLiteral("send/history");
const QString kSendLineEnding = QStringLiteral("send/lineEnding");
const QString kSendHex = QStringLiteral("send/hex");
// The record's forms by name, so that the file reads plainly and survives a change of order.
const QStringList kRecordFormats{QStringLiteral("text"), QStringLiteral("textWithTimes"),
                                 QStringLiteral("raw")};
} // namespace

// Where QSettings keeps a user's settings of this application.
Settings::Settings()
    : Settings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/%1/%1.conf").arg(kApplication))
{
}

Settings::Settings(const QString& fileName, std::chrono::milliseconds writeDelay)
    : settings_(fileName, writeDelay)
{
}

std::chrono::milliseconds Settings::linePause() const
{
    return readPause(kLinePause, kMaxLinePause);
}

void Settings::setLinePause(std::chrono::milliseconds pause)
{
    // QVariant takes a qint64 directly, which need not hold for the count's own integer type.
    write(kLinePause, qint64(pause.count()));
}

std::chrono::milliseconds Settings::bytePause() const
{
    return readPause(kBytePause, kMaxBytePause);
}

void Settings::setBytePause(std::chrono::milliseconds pause)
{
    write(kBytePause, qint64(pause.count()));
}

bool Settings::lineTimesShown() const
{
    // Read from the file, the value is a text: toBool takes "false", "0" and an empty text as
    // false and any other as true.
    return settings_.value(kLineTimesShown, false).toBool();
}

void Settings::setLineTimesShown(bool shown)
{
    write(kLineTimesShown, shown);
}

bool Settings::lineTimeDeltas() const
{
    return settings_.value(kLineTimeDeltas, false).toBool();
}

void Settings::setLineTimeDeltas(bool deltas)
{
    write(kLineTimeDeltas, deltas);
}

int Settings::fontSize() const
{
    bool valid = false;
    const int points = settings_.value(kFontSize).toInt(&valid);
    // A kept 50 reads as 32 and a kept 3 as 6; a missing key or a word gives the standard size.
    return valid ? std::clamp(points, LogLook::kMinPoints, LogLook::kMaxPoints)
                 : LogLook::kStandardPoints;
}

void Settings::setFontSize(int points)
{
    write(kFontSize, points);
}

bool Settings::coloursShown() const
{
    return settings_.value(kColours, true).toBool();
}

void Settings::setColoursShown(bool shown)
{
    write(kColours, shown);
}

bool Settings::hexCharsShown() const
{
    return settings_.value(kHexChars, false).toBool();
}

void Settings::setHexCharsShown(bool shown)
{
    write(kHexChars, shown);
}

bool Settings::terminalKeys() const
{
    return settings_.value(kTerminalKeys, false).toBool();
}

void Settings::setTerminalKeys(bool on)
{
    write(kTerminalKeys, on);
}

bool Settings::findMatchesCase() const
{
    return settings_.value(kFindMatchesCase, false).toBool();
}

void Settings::setFindMatchesCase(bool matchCase)
{
    write(kFindMatchesCase, matchCase);
}

QString Settings::recordFolder() const
{
    return settings_.value(kRecordFolder).toString();
}

void Settings::setRecordFolder(const QString& folder)
{
    write(kRecordFolder, folder);
}

RecordFormat Settings::recordFormat() const
{
    // The name's place in the list is taken as the enum's value, so both must keep the same order:
    // "raw" gives RecordFormat(2). A missing or unknown name gives -1, hence Text.
    const qsizetype index = kRecordFormats.indexOf(settings_.value(kRecordFormat).toString());
    return index < 0 ? RecordFormat::Text : RecordFormat(index);
}

void Settings::setRecordFormat(RecordFormat format)
{
    // A format beyond the list is stored as an empty name, which reads back as Text.
    write(kRecordFormat, kRecordFormats.value(int(format)));
}

QByteArray Settings::savedCommands() const
{
    return settings_.value(kSavedCommands).toString().toUtf8();
}

void Settings::setSavedCommands(const QByteArray& document)
{
    // Stored as text because QSettings would wrap a byte array in its own @ByteArray notation.
    // Bytes that are not valid UTF-8 do not come back unchanged.
    write(kSavedCommands, QString::fromUtf8(document));
}

bool Settings::sendLineShown() const
{
    return settings_.value(kSendLineShown, false).toBool();
}

void Settings::setSendLineShown(bool shown)
{
    write(kSendLineShown, shown);
}

QStringList Settings::sendHistory() const
{
    // A list of one is kept as a plain text.
    const QVariant commands = settings_.value(kSendHistory);
    const int type = commands.metaType().id();
    // The type is checked first because toStringList would turn other types into an empty list
    // without a word.
    if (type == QMetaType::QStringList || type == QMetaType::QString)
        return commands.toStringList();
    // A key never set gives an invalid variant, which is no mistake and gets no message.
    if (commands.isValid())
        std::fprintf(stderr,
                     "quellon-debug-terminal: the send history in the settings file '%s' is not a "
                     "list of texts; ignored\n",
                     QFile::encodeName(settings_.fileName()).constData());
    return {};
}

void Settings::setSendHistory(const QStringList& commands)
{
    write(kSendHistory, commands);
}

QString Settings::sendLineEnding() const
{
    return settings_.value(kSendLineEnding).toString();
}

void Settings::setSendLineEnding(const QString& name)
{
    write(kSendLineEnding, name);
}

bool Settings::sendHex() const
{
    return settings_.value(kSendHex, false).toBool();
}

void Settings::setSendHex(bool hex)
{
    write(kSendHex, hex);
}

QSize Settings::windowSize() const
{
    const QSize size = settings_.value(kWindowSize).toSize();
    // A size with either side zero or less, such as 800 by 0, counts as none kept.
    return size.isEmpty() ? QSize() : size;
}

void Settings::setWindowSize(QSize size)
{
    write(kWindowSize, size);
}

std::chrono::milliseconds Settings::readPause(const QString& key,
                                              std::chrono::milliseconds max) const
{
    // A value edited by hand into something else counts as no pause.
    bool valid = false;
    const qint64 value = settings_.value(key).toLongLong(&valid);
    if (!valid || value < 0)
        return {};
    // With a limit of 10,000 ms, a kept 60,000 reads as 10,000; a negative number has already
    // become no pause.
    return std::min(std::chrono::milliseconds(value), max);
}

void Settings::write(const QString& key, const QVariant& value)
{
    settings_.setValue(key, value);
}
