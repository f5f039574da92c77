// Which control a player makes for what it opens.

#include "Player/MediaControlChoice.h"

#include <gtest/gtest.h>

namespace {
using namespace Corvane::Media;
using Kind = MediaControlChoice::Kind;

struct ChoiceCase
{
    CorvaneMediaParam::SourceType sourceType;
    const char* url;
    Kind expected;
};

TEST(MediaControlChoice, ByTheSourceTypeAndTheFileSuffix)
{
    const ChoiceCase cases[] = {
        {CorvaneMediaParam::Camera, "", Kind::Device}, // live and playback alike
        {CorvaneMediaParam::Camera, "file:///tmp/ignored.kvx", Kind::Device},
        {CorvaneMediaParam::LocalResource, "file:///tmp/export.kvx", Kind::ExportFile},
        {CorvaneMediaParam::LocalResource, "file:///tmp/EXPORT.KVX", Kind::ExportFile},
        {CorvaneMediaParam::LocalResource, "file:///tmp/backup.qel", Kind::LegacyBackup},
        {CorvaneMediaParam::LocalResource, "file:///tmp/backup.QeL", Kind::LegacyBackup},
        {CorvaneMediaParam::LocalResource, "file:///tmp/clip.mp4", Kind::FFmpegFile},
        {CorvaneMediaParam::LocalResource, "file:///tmp/clip.mkv", Kind::FFmpegFile},
        {CorvaneMediaParam::LocalResource, "file:///tmp/clip.unknownsuffix", Kind::FFmpegFile},
        {CorvaneMediaParam::LocalResource, "file:///tmp/no-suffix", Kind::FFmpegFile},
        {CorvaneMediaParam::LocalResource, "file:///tmp/dir.kvx/clip", Kind::FFmpegFile},
        {CorvaneMediaParam::RefSource, "file:///tmp/clip.mp4", Kind::None},
        {CorvaneMediaParam::Unknown, "file:///tmp/clip.mp4", Kind::None},
    };
    for (const ChoiceCase& c : cases) {
        EXPECT_EQ(MediaControlChoice::choose(c.sourceType, QUrl(QString::fromUtf8(c.url))), c.expected)
            << c.sourceType << " " << c.url;
    }
}

} // namespace
