/*
 * Checks readSmallFile against real entries in a temporary folder: a file within the limit comes
 * back whole with an empty refusal, and anything else gives an exact refusal text. Each test gets
 * its own fixture object, and so a fresh folder.
 */
#include "files/smallfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

class SmallFileTest : public testing::Test
{
protected:
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        // The QFile closes when it goes out of scope, so the bytes are written out before the
        // caller reads the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(SmallFileTest, ReadsAFileUpToTheLimitWhole)
{
    const SmallFile file = readSmallFile(write("limit", QByteArray(100, 'x')), 100);
    EXPECT_TRUE(file.refusal.isEmpty()) << file.refusal.toStdString();
    EXPECT_EQ(file.bytes, QByteArray(100, 'x'));
    EXPECT_TRUE(readSmallFile(write("empty", {}), 100).refusal.isEmpty());
}

TEST_F(SmallFileTest, RefusesWhatItCannotReadWhole)
{
    const QString fifo = dir_.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A pipe nobody writes to would hold the window for ever; a folder is no file either.
    EXPECT_EQ(readSmallFile(fifo, 100).refusal, QStringLiteral("не обычный файл"));
    EXPECT_EQ(readSmallFile(dir_.path(), 100).refusal, QStringLiteral("не обычный файл"));
    EXPECT_EQ(readSmallFile(dir_.filePath(QStringLiteral("absent")), 100).refusal,
              QStringLiteral("путь не найден"));
    // 2049 bytes are one over the limit of 2048, which the message gives as 2 КБ; no partial bytes
    // may come with the refusal.
    const SmallFile large = readSmallFile(write("large", QByteArray(2049, 'x')), 2048);
    EXPECT_EQ(large.refusal, QStringLiteral("файл больше 2 КБ"));
    EXPECT_TRUE(large.bytes.isEmpty());
}

} // namespace
