/*
 * Checks two guards for file names: one strips a name down to a single path component, the other
 * tells whether a path lies directly in a given folder.
 */
#include "Utility/AvailableFileName.h"

#include <QDir>

#include <gtest/gtest.h>

#include <utility>

using Corvane::AvailableFileName;
using Corvane::PathStaysInFolder;

TEST(AvailableFileNameTest, NamesFromDevicesLoseFolderParts)
{
    // In the second row both backslashes and the leading dots go, but the dots in the middle stay:
    // "..\..\x" becomes "..x".
    const std::pair<QString, QString> cases[] = {
        {"../x", "x"},
        {"..\\..\\x", "..x"}, // one name, not a folder above
        {"Gate:1/Left", "Gate1Left"},
        {"...", ""},
    };
    for (const auto& [name, cleaned] : cases)
        EXPECT_EQ(AvailableFileName(name), cleaned) << name.toStdString();
}

TEST(AvailableFileNameTest, OnlyFilesDirectlyInTheFolderStayInside)
{
    const QString folder = QDir::tempPath() + "/export";
    // Paths are judged after "." and ".." are resolved, and a relative one counts from the folder.
    const std::pair<QString, bool> cases[] = {
        {folder + "/a.png", true},
        {folder + "//a.png", true},
        {folder + "/./a.png", true},
        {folder + "/../x.png", false},
        {folder + "/sub/a.png", false},
        {folder + "/..", false},
        {folder, false},
        {folder + "/", false},
        {"a.png", true},
        {"../a.png", false},
        {"", false},
    };
    for (const auto& [path, inside] : cases)
        EXPECT_EQ(PathStaysInFolder(folder, path), inside) << path.toStdString();
    EXPECT_TRUE(PathStaysInFolder(folder + "/", folder + "/a.png"));
}
