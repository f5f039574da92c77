// The data folder and its files are owner-only: made so, and tightened.

#include "Utility/PrivateDataFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace PrivateDataFiles = Corvane::PrivateDataFiles;

namespace {

QString Q(const std::string& path)
{
    return QString::fromStdString(path);
}

// lstat reads the entry itself, so a symbolic link would report its own mode and not its target's.
// The 07777 mask keeps the set-id and sticky bits with the permissions: a folder at 02700 would
// not pass for 0700. A path that cannot be read gives 0, which matches none of the modes expected
// here, so a missing file fails the comparison.
unsigned ModeOf(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return 0;
    return static_cast<unsigned>(status.st_mode) & 07777u;
}

// ASSERT_EQ returns from the function it stands in, which is why this helper is void. A failed
// chmod is recorded as a failure, but the calling test runs on.
void SetMode(const std::string& path, unsigned mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

TEST(PrivateDataFiles, FoldersAndFilesAreMadeOwnerOnlyWhateverTheUmask)
{
    CorvaneTest::TempDir dir;
    // The umask belongs to the whole process. At 0 it removes nothing from a requested mode, so
    // the 0700 and 0600 below can come only from the calls themselves. The checks made before it
    // is restored are EXPECTs: an early return would leave the mask at 0 for later tests.
    const mode_t previous = ::umask(0);
    const std::string data = dir.file("a/b/data");
    EXPECT_TRUE(PrivateDataFiles::MakeFolder(Q(data + "/logs")));
    EXPECT_TRUE(PrivateDataFiles::MakeFile(Q(data + "/logs/app.log")));
    EXPECT_TRUE(PrivateDataFiles::MakeFile(Q(data + "/logs/app.log"))) << "again: still there";
    ::umask(previous);

    // The parents made on the way, a and a/b, must be as private as the folder asked for.
    for (const std::string& folder : {dir.file("a"), dir.file("a/b"), data, data + "/logs"})
        EXPECT_EQ(ModeOf(folder), 0700u) << folder;
    EXPECT_EQ(ModeOf(data + "/logs/app.log"), 0600u);
    EXPECT_EQ(std::filesystem::file_size(data + "/logs/app.log"), 0u);
}

// Files and folders made by any code after the call, ours or a library's,
// are the user's alone.
TEST(PrivateDataFiles, AfterTheRestrictionEveryNewFileAndFolderIsOwnerOnly)
{
    CorvaneTest::TempDir dir;
    // Under 022, create_directories would leave folders at 0777 & ~022 = 0755, so 0700 below shows
    // that the restriction took effect.
    const mode_t previous = ::umask(022);
    Corvane::PrivateDataFiles::RestrictNewFilesToOwner();
    std::filesystem::create_directories(dir.file("made/by/a/library"));
    CorvaneTest::WriteFile(dir.file("made/by/a/library/settings.conf"), "x");
    ::umask(previous);
    EXPECT_EQ(ModeOf(dir.file("made")), 0700u);
    EXPECT_EQ(ModeOf(dir.file("made/by/a/library")), 0700u);
    EXPECT_EQ(ModeOf(dir.file("made/by/a/library/settings.conf")), 0600u);
}

TEST(PrivateDataFiles, ExistingFilesKeepTheirContentAndLoseOthersAccess)
{
    CorvaneTest::TempDir dir;
    const std::string file = dir.file("settings.conf");
    CorvaneTest::WriteFile(file, "kept");
    SetMode(file, 0664);
    EXPECT_TRUE(PrivateDataFiles::MakeFile(Q(file)));
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(CorvaneTest::ReadFile(file), "kept");

    // A folder where a file should be is left as it is.
    const std::string folder = dir.file("management.sqlite");
    std::filesystem::create_directory(folder);
    // Both 0700 and 0600 differ from 0755, so either kind of tightening would show.
    SetMode(folder, 0755);
    EXPECT_FALSE(PrivateDataFiles::MakeFile(Q(folder)));
    PrivateDataFiles::PrepareDatabaseFile(Q(folder));
    EXPECT_EQ(ModeOf(folder), 0755u);

    // An existing folder passed to MakeFolder is left too (start-up tightens).
    EXPECT_TRUE(PrivateDataFiles::MakeFolder(Q(folder)));
    EXPECT_EQ(ModeOf(folder), 0755u);
}

TEST(PrivateDataFiles, DatabaseFilesAreCreatedEmptyOrTightenedWithTheirCompanions)
{
    CorvaneTest::TempDir dir;
    // A missing folder stays missing: the open is to fail there.
    PrivateDataFiles::PrepareDatabaseFile(Q(dir.file("missing/log.sqlite")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));

    const std::string fresh = dir.file("log.sqlite");
    PrivateDataFiles::PrepareDatabaseFile(Q(fresh));
    EXPECT_EQ(ModeOf(fresh), 0600u);
    EXPECT_EQ(std::filesystem::file_size(fresh), 0u);
    EXPECT_FALSE(std::filesystem::exists(fresh + "-wal")) << "companions are SQLite's to make";

    const std::string old = dir.file("management.sqlite");
    // The write-ahead log and the rollback journal hold database content too, so a companion left
    // at 0644 would expose what the main file hides.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        CorvaneTest::WriteFile(old + suffix, "bytes");
        SetMode(old + suffix, 0644);
    }
    PrivateDataFiles::PrepareDatabaseFile(Q(old));
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        EXPECT_EQ(ModeOf(old + suffix), 0600u) << suffix;
        EXPECT_EQ(CorvaneTest::ReadFile(old + suffix), "bytes") << suffix;
    }
}

TEST(PrivateDataFiles, TightenTreeReportsWhatItChangedAndLeavesLinkedPlacesAlone)
{
    CorvaneTest::TempDir dir;
    const std::string data = dir.file("data");
    const std::string outside = dir.file("outside");
    std::filesystem::create_directories(data + "/logs");
    std::filesystem::create_directories(outside);
    CorvaneTest::WriteFile(data + "/management.sqlite", "x");
    CorvaneTest::WriteFile(data + "/logs/app.log", "x");
    CorvaneTest::WriteFile(data + "/viewer_settings.ini", "x");
    CorvaneTest::WriteFile(outside + "/shared.txt", "x");
    SetMode(data, 0755);
    SetMode(data + "/logs", 0775);
    SetMode(data + "/management.sqlite", 0644);
    SetMode(data + "/logs/app.log", 0640);
    // Already at 0600, so it must be missing from the reported changes.
    SetMode(data + "/viewer_settings.ini", 0600);
    SetMode(outside, 0755);
    SetMode(outside + "/shared.txt", 0644);
    // Following this link would take the outside folder from 0755 to 0700 and its file from 0644
    // to 0600, and add both to the list.
    std::filesystem::create_directory_symlink(outside, data + "/linked");

    QStringList changed = PrivateDataFiles::TightenTree(Q(data));
    // Both lists are sorted because the order of the walk is not part of what is checked.
    changed.sort();
    QStringList expected{Q(data), Q(data + "/logs"), Q(data + "/logs/app.log"), Q(data + "/management.sqlite")};
    expected.sort();
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(data + "/logs"), 0700u);
    EXPECT_EQ(ModeOf(data + "/logs/app.log"), 0600u);
    EXPECT_EQ(ModeOf(data + "/management.sqlite"), 0600u);
    EXPECT_EQ(ModeOf(outside), 0755u);
    EXPECT_EQ(ModeOf(outside + "/shared.txt"), 0644u);

    EXPECT_TRUE(PrivateDataFiles::TightenTree(Q(data)).isEmpty()) << "nothing left to change";
    EXPECT_TRUE(PrivateDataFiles::TightenTree(Q(dir.file("missing"))).isEmpty());
}

} // namespace
