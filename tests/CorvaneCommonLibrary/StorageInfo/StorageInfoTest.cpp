#include "StorageInfo/StorageInfo.h"

#include "TestSupport.h"

#include <QString>

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <string>

namespace {

using Corvane::StorageInfo;

// The free space df reports for the same volume, in whole MiB, as an oracle
// that shares no code with the class.
int64_t DfMbytes(const std::string& path)
{
    std::string out;
    if (CorvaneTest::RunCommand("df -B1 --output=avail '" + path + "' | tail -n 1", &out) != 0)
        return -2;
    return static_cast<int64_t>(std::stoull(out) / (1024ull * 1024ull));
}

TEST(StorageInfoTest, FreeSpaceOfAFolderAndAFileAgreeWithDf)
{
    CorvaneTest::TempDir dir;
    CorvaneTest::WriteFile(dir.file("a.bin"), "x");
    for (const std::string& path : {dir.path(), dir.file("a.bin")}) {
        const int64_t ours = StorageInfo::GetMbytesAvailable(QString::fromStdString(path));
        const int64_t df = DfMbytes(path);
        ASSERT_GE(ours, 0) << path;
        // Others write to the same volume meanwhile: allow a little drift.
        EXPECT_NEAR(static_cast<double>(ours), static_cast<double>(df), 64.0) << path;
    }
}

TEST(StorageInfoTest, UnaskableVolumesGiveMinusOne)
{
    CorvaneTest::TempDir dir;
    for (const std::string& path : {std::string(), dir.file("missing/deeper"), dir.file("missing")})
        EXPECT_EQ(StorageInfo::GetMbytesAvailable(QString::fromStdString(path)), -1) << path;
}

} // namespace
