// The data folder of the real program, on a fresh folder of its own: after
// the first start every folder in it is 0700 and every file 0600; a data
// file that cannot be read is named at the login, and left as it was.

#include "ViewerSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace CorvaneTest {
namespace {

unsigned ModeOf(const std::filesystem::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return 0;
    return static_cast<unsigned>(status.st_mode) & 0777u;
}

TEST(OperatorDataFolder, OwnerOnlyFromTheFirstStartAndAnUnreadableDataFileIsNamed)
{
    ViewerSession viewer("data-folder");
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword("Quartz#Lamp42")) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();

    const std::filesystem::path data = viewer.folder() + "/public/Documents/CorvaneViewer";
    ASSERT_TRUE(std::filesystem::is_directory(data)) << data;
    EXPECT_EQ(ModeOf(data), 0700u);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (entry.is_symlink())
            continue;
        if (entry.is_directory()) {
            EXPECT_EQ(ModeOf(entry.path()), 0700u) << entry.path();
        } else if (entry.is_regular_file()) {
            ++files;
            EXPECT_EQ(ModeOf(entry.path()), 0600u) << entry.path();
        }
    }
    for (const char* name : {"management.sqlite", "log.sqlite", "coreservice_settings.conf", "viewer_settings.ini"})
        EXPECT_TRUE(std::filesystem::exists(data / name)) << name;
    EXPECT_GE(files, 4);
    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();

    // Bytes that are no database where the data file was.
    const std::filesystem::path file = data / "management.sqlite";
    for (const char* companion : {"-wal", "-shm", "-journal"})
        std::filesystem::remove(data / (std::string("management.sqlite") + companion));
    const std::string bytes(8192, '\x5a');
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", "Quartz#Lamp42")) << viewer.error();
    EXPECT_EQ(viewer.waitForLoginError().toStdString(), "The data file cannot be opened: " + file.string());
    ASSERT_TRUE(viewer.screenshot("data-file-unreadable")) << viewer.error();
    ASSERT_TRUE(viewer.closeLoginError()) << viewer.error();
    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();

    std::ifstream in(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, bytes) << "the unreadable file is left as it was";
}

// Everything the program makes anywhere under its home and public folders
// on a first start (Qt's caches and settings, the platform's, its own) is
// its user's alone, whatever file-creation mask it was started with.
TEST(OperatorDataFolder, AFirstStartLeavesNothingUnderHomeThatOthersCanRead)
{
    ViewerSession viewer("first-start-modes");
    const std::filesystem::path home = viewer.folder() + "/home";
    const std::filesystem::path shared = viewer.folder() + "/public";
    // The usual mask of a desktop session, which lets others read.
    const mode_t previous = ::umask(022);
    // The folders the test's own launcher makes are not the program's.
    for (const char* folder : {"tmp", "runtime"})
        std::filesystem::create_directories(home / folder);
    std::filesystem::create_directories(shared);
    std::set<std::filesystem::path> before;
    for (const auto& root : {home, shared})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            before.insert(entry.path());

    const bool started = viewer.start();
    ::umask(previous);
    ASSERT_TRUE(started) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword("Quartz#Lamp42")) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", "Quartz#Lamp42")) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();

    int made = 0;
    for (const auto& root : {home, shared})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (before.count(entry.path()) || entry.is_symlink())
                continue;
            ++made;
            EXPECT_EQ(ModeOf(entry.path()) & 077u, 0u) << entry.path() << " is open to others";
        }
    EXPECT_GT(made, 4) << "the first start made next to nothing";
    std::printf("the first start made %d files and folders\n", made);
}

} // namespace
} // namespace CorvaneTest
