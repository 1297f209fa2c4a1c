/*
 * Sends text to the emulated device in bulk, once from the clipboard and once from a file chosen
 * in the dialog, and compares the recorded OUT bytes with the expected ones. Each test connects
 * the device first, starts the send through the window, waits for the full byte string, and then
 * checks the key exchange around every byte.
 */
#include "terminal/statustexts.h"
#include "tests/e2e/outgoingbytes.h"
#include "tests/e2e/programtest.h"
#include "window/log/logactions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
using namespace programtest;
using namespace outgoingbytes;

class PasteTest : public ProgramTest
{
protected:
    bool waitForSent(const std::string& expected)
    {
        // Compares everything recorded since the test began, not just the latest send, so a test
        // can't ignore bytes it sent earlier.
        return waitForWire([&](const auto& events) { return bytesOut(events) == expected; });
    }
    std::string sent() { return bytesOut(device_.record().events()); }
};

TEST_F(PasteTest, clipboardTextWithCyrillicAndCrLfReachesTheDeviceByteForByte)
{
    connectDevice();
    QApplication::clipboard()->setText(QStringLiteral("Привет, №1\r\nAT+ЁЖ?\r\n"));
    QTest::keyClick(logView(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);

    // One Windows-1251 byte per character, so П is CF and № is B9; each CR LF goes out as a lone
    // CR. The literal is split after \xB9 because the digit 1 would otherwise extend the hex
    // escape.
    const std::string expected = "\xCF\xF0\xE8\xE2\xE5\xF2, \xB9"
                                 "1\rAT+\xA8\xC6?\r";
    ASSERT_TRUE(waitForSent(expected)) << sent();
    EXPECT_TRUE(eachByteByTheKeyExchange(device_.record().events()));
    EXPECT_TRUE(logText().isEmpty()) << "the terminal echoes nothing";
}

TEST_F(PasteTest, aFileReachesTheDeviceUnchanged)
{
    connectDevice();
    // CR LF, a lone LF and a lone CR must all survive here, unlike in a paste; the loop then adds
    // every byte value from FF down to 00.
    QByteArray contents("reset\r\nread 0x40\nwrite\r");
    for (int byte = 255; byte >= 0; --byte)
        contents += char(byte);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("script.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();

    logView()->logActions().sendFile()->trigger();
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dialog = window_->findChild<QFileDialog*>(QStringLiteral("sendFileDialog"));
            return dialog && dialog->isVisible();
        },
        kWaitMs));
    dialog->selectFile(file.fileName());
    // QFileDialog declares accept() protected; the call through QDialog is allowed and, being
    // virtual, still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();

    ASSERT_TRUE(waitForSent(contents.toStdString()))
        << QByteArray::fromStdString(sent()).toHex(' ').toStdString();
    EXPECT_TRUE(eachByteByTheKeyExchange(device_.record().events()));
}

} // namespace
