// ServiceBackupFile against Qt's qCompress form, which earlier versions
// wrote and read: files of either side read on the other, whatever the
// content.

#include <database/ServiceBackupFile.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <string>

using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

// Repeatable bytes that hardly compress. The unsigned arithmetic wraps at 32 bits by definition,
// and the top byte is taken because the low bits of such a generator repeat after short periods.
QByteArray Noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    std::uint32_t state = 0x12345678u;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

TEST(ServiceBackupFileTest, ReadsAndIsReadByQtsCompressedForm)
{
    struct Case
    {
        const char* name;
        QByteArray data;
    };
    // The sizes range from a single byte to 1 MiB of zeros, which shrinks to very little, while
    // the noise stays near its 300 KiB.
    const Case cases[] = {
        {"one byte", QByteArray("x")},
        {"noise", Noise(300 * 1024)},
        {"zeros", QByteArray(1 << 20, '\0')},
        {"text", QByteArray("SQLite format 3").repeated(5000)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const QString ours = QString::fromStdString(dir.file("ours.mbk"));
        ASSERT_TRUE(ServiceBackupFile::Write(c.data, ours)) << c.name;
        QFile file(ours);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(qUncompress(file.readAll()), c.data) << c.name;

        const QString qts = QString::fromStdString(dir.file("qt.mbk"));
        WriteFile(qts.toStdString(), qCompress(c.data, 1).toStdString());
        QByteArray read;
        // The limit is far above each case here and is then set one byte below the real size,
        // which must make Read fail. For the one-byte case that limit is 0, so 0 must not be taken
        // to mean unlimited.
        ASSERT_TRUE(ServiceBackupFile::Read(qts, 1u << 30, read)) << c.name;
        EXPECT_EQ(read, c.data) << c.name;
        // The announced length bounds what is read.
        EXPECT_FALSE(ServiceBackupFile::Read(qts, static_cast<std::uint32_t>(c.data.size()) - 1, read)) << c.name;
    }
}

} // namespace
