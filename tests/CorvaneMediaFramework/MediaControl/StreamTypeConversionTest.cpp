// The player's stream numbering against the device side's: one table, every
// player value with both resolutions of the Auto types, and the labels.

#include <CorvaneMediaParam.h>
#include <MediaControl/StreamTypeConversion.h>

#include <gtest/gtest.h>

#include <string>

using Corvane::Device::MediaStreamType;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::MediaStreamTypeLabel;
using Corvane::Media::ToMediaStreamType;

TEST(StreamTypeConversion, EveryPlayerTypeMapsToItsDeviceType)
{
    struct Case {
        int param;
        MediaStreamType high; // isHigh true
        MediaStreamType low;  // isHigh false
    } const cases[] = {
        {CorvaneMediaParam::LiveAuto, MediaStreamType::LiveHigh, MediaStreamType::LiveLow},
        {CorvaneMediaParam::PlaybackAuto, MediaStreamType::PlaybackHigh, MediaStreamType::PlaybackLow},
        {CorvaneMediaParam::LiveLow, MediaStreamType::LiveLow, MediaStreamType::LiveLow},
        {CorvaneMediaParam::LiveHigh, MediaStreamType::LiveHigh, MediaStreamType::LiveHigh},
        {CorvaneMediaParam::PlaybackLow, MediaStreamType::PlaybackLow, MediaStreamType::PlaybackLow},
        {CorvaneMediaParam::PlaybackHigh, MediaStreamType::PlaybackHigh, MediaStreamType::PlaybackHigh},
        {CorvaneMediaParam::BackupLow, MediaStreamType::BackupLow, MediaStreamType::BackupLow},
        {CorvaneMediaParam::BackupHigh, MediaStreamType::BackupHigh, MediaStreamType::BackupHigh},
        {CorvaneMediaParam::PosLive, MediaStreamType::PosLive, MediaStreamType::PosLive},
        {CorvaneMediaParam::PosPlayback, MediaStreamType::PosPlayback, MediaStreamType::PosPlayback},
        {CorvaneMediaParam::PosBackup, MediaStreamType::PosBackup, MediaStreamType::PosBackup},
        {-1, MediaStreamType::LiveHigh, MediaStreamType::LiveHigh},
        {11, MediaStreamType::LiveHigh, MediaStreamType::LiveHigh},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToMediaStreamType(c.param, true), c.high) << c.param;
        EXPECT_EQ(ToMediaStreamType(c.param, false), c.low) << c.param;
    }
    // The numbers differ although the words agree.
    EXPECT_EQ(static_cast<int>(ToMediaStreamType(CorvaneMediaParam::LiveHigh, false)), 1);
    EXPECT_EQ(static_cast<int>(CorvaneMediaParam::LiveHigh), 3);
}

TEST(StreamTypeConversion, DeviceTypeLabels)
{
    const char* const labels[] = {"Unknown",     "Live(H)",   "Live(L)",   "Playback(H)", "Playback(L)", "Backup(H)",
                                  "Backup(L)",   "PosLive",   "PosPlayback", "PosBackup", "Unknown"};
    for (int type = 0; type <= 10; ++type)
        EXPECT_EQ(std::string(MediaStreamTypeLabel(type)), labels[type]) << type;
    EXPECT_EQ(std::string(MediaStreamTypeLabel(-3)), "Unknown");
}

TEST(StreamTypeConversion, LiveTypesAreTheThreeLiveOnes)
{
    for (int type = -1; type <= 11; ++type) {
        const bool live = type == 0 || type == 2 || type == 3;
        EXPECT_EQ(CorvaneMediaParam::IsLiveStreamType(type), live) << type;
    }
}
