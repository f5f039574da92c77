// Snapshot file names: the whole name is cleaned and stays in its folder.

#include "Player/SnapshotFileName.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
using Corvane::Media::SnapshotFileName;

TEST(SnapshotFileName, TheWholeNameIsCleanedAddressIncluded)
{
    const struct {
        const char* mediaName;
        std::optional<QString> address;
        const char* expected;
    } cases[] = {
        {"..\\Cam:1?", std::nullopt, "Cam1"},
        {"..\\Cam:1?", QStringLiteral("192.0.2.7"), "Cam1(192.0.2.7)"},
        {"Cam", QStringLiteral(""), "Cam()"},
        {"Cam", QStringLiteral("fe80::1"), "Cam(fe801)"},
        // An address from outside cannot lead out of the folder.
        {"Cam", QStringLiteral("../../etc/x"), "Cam(....etcx)"},
        {"", QStringLiteral("..\\..\\evil"), "(....evil)"},
        {"a<b>c|d\"e*f/g", std::nullopt, "abcdefg"},
        {"...", std::nullopt, ""},
        {"Cam\n1\t\x7f\x1b", QStringLiteral("\r10.0.0.1"), "Cam1(10.0.0.1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapshotFileName::BaseName(QString::fromUtf8(c.mediaName), c.address), QString::fromUtf8(c.expected))
            << c.mediaName;
}

TEST(SnapshotFileName, PathIsStampedAndStaysInsideTheFolder)
{
    const QDateTime when(QDate(2026, 12, 17), QTime(9, 5, 7, 42));
    EXPECT_EQ(SnapshotFileName::Path(QStringLiteral("/rec"), QStringLiteral("Cam1(192.0.2.7)"), when),
              QStringLiteral("/rec/Cam1(192.0.2.7)_20261217_090507_042.png"));
    EXPECT_EQ(SnapshotFileName::Path(QStringLiteral("/rec"), QString(), when),
              QStringLiteral("/rec/_20261217_090507_042.png"));
    // A base that did not come through BaseName is still checked.
    EXPECT_TRUE(SnapshotFileName::Path(QStringLiteral("/rec"), QStringLiteral("../x"), when).isEmpty());
    EXPECT_TRUE(SnapshotFileName::Path(QStringLiteral("/rec"), QStringLiteral("sub/x"), when).isEmpty());
}

} // namespace
