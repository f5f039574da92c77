// The local recording's Matroska file, checked with ffprobe: it begins at
// the first key frame, keeps every picture after it, and carries the sound;
// it is named after its times like an export.

#include "../Support/MediaFixtures.h"

#include <MediaControl/FileWriterRecording.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <string>

using namespace CorvaneMediaTest;
using Corvane::Media::FileWriterRecording;

namespace {

// The one file the recording left in `dir`.
std::string RecordedFile(const CorvaneTest::TempDir& dir)
{
    // QDir::Files leaves subfolders out of the count. A wrong count is reported but does not stop
    // the helper: with no file it returns an empty string, so the caller's own path check fails as
    // well.
    const QStringList files = QDir(QString::fromStdString(dir.path())).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
    return files.isEmpty() ? std::string() : dir.file(files.first().toStdString());
}

} // namespace

TEST(FileWriterRecording, StartsAtAKeyFrameAndKeepsPicturesAndSound)
{
    // 30 pictures a second for 2 s make 60, and "-g 30" puts key frames at 0 and 30. "-bf 0"
    // leaves out B-frames, so decode order equals display order and sorting by timestamp further
    // down cannot break the stream.
    const std::string video = Fixture("mkv-writer.h264", "-f lavfi -i testsrc=size=320x240:rate=30 -t 2 "
                                                         "-c:v libx264 -preset ultrafast -g 30 -bf 0 -f h264");
    const std::string sound = Fixture("mkv-writer.wav", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=2 "
                                                        "-c:a pcm_mulaw -ac 1");
    ASSERT_FALSE(video.empty());
    ASSERT_FALSE(sound.empty());
    auto pictures = VideoPackets(video);
    auto samples = AudioPackets(sound, 1);
    // The exact count also protects the iterator arithmetic below, which starts five pictures in.
    ASSERT_EQ(pictures.size(), 60u);
    ASSERT_FALSE(samples.empty());

    CorvaneTest::TempDir dir;
    {
        // No call closes the recording: the writer goes out of scope at the end of this block, so
        // it is gone before RecordedFile looks into the folder.
        auto writer = FileWriterRecording::Create(QStringLiteral("mkv"), QString::fromStdString(dir.path()),
                                                  QStringLiteral("clip(Lobby).mkv"), "Door");
        ASSERT_TRUE(writer);
        // The recording starts mid-group: frames 5..29 come before the next
        // key frame and cannot be shown, so they are not written.
        std::vector<std::shared_ptr<Corvane::Media::MediaSourceFrameBase>> frames(pictures.begin() + 5,
                                                                                   pictures.end());
        frames.insert(frames.end(), samples.begin(), samples.end());
        // Pictures and sound are merged into one sequence by time. The sort is stable and the
        // pictures were put in first, so at equal times a picture stays ahead of the sound.
        std::stable_sort(frames.begin(), frames.end(),
                         [](const auto& a, const auto& b) { return a->timestampMsec < b->timestampMsec; });
        for (const auto& frame : frames)
            writer->write(frame);
    }
    const std::string path = RecordedFile(dir);
    // The slash ties the match to the start of the file name; the rest is left open because the
    // recording adds its times.
    EXPECT_NE(path.find("/clip"), std::string::npos) << path;
    std::string probe;
    ASSERT_EQ(CorvaneTest::RunCommand("ffprobe -v error -count_packets -show_entries stream=codec_name,nb_read_packets "
                                      "-of csv=p=0 '" + path + "'",
                                      &probe),
              0);
    // Pictures 5 to 59 were handed in; 5 to 29 are dropped before the key frame at 30, which
    // leaves 30 to 59, that is 30 packets.
    EXPECT_NE(probe.find("h264,30"), std::string::npos) << probe;
    // Only the codec is checked for the sound; the comma ends its name, and the packet count after
    // it is left open.
    EXPECT_NE(probe.find("pcm_mulaw,"), std::string::npos) << probe;
}

TEST(FileWriterRecording, FindsTheParameterSetsBehindAnAccessUnitDelimiter)
{
    // Encoders that begin every picture with an access unit delimiter (and
    // the first with SEI) put the parameter sets behind them.
    const std::string video = Fixture("mkv-writer-aud.h264", "-f lavfi -i testsrc=size=320x240:rate=30 -t 1 "
                                                             "-c:v libx264 -preset ultrafast -g 30 -bf 0 "
                                                             "-x264-params aud=1 -f h264");
    ASSERT_FALSE(video.empty());
    auto pictures = VideoPackets(video);
    ASSERT_EQ(pictures.size(), 30u);
    // Byte 4 is the first one after a four-byte start code, and its low five bits are the H.264
    // unit type, where 9 is the access unit delimiter. Without this check the test could pass on a
    // stream that never has the delimiter in front.
    ASSERT_EQ(pictures.front()->data.get()[4] & 0x1f, 9) << "the fixture does not begin with a delimiter";
    CorvaneTest::TempDir dir;
    {
        auto writer = FileWriterRecording::Create(QStringLiteral("mkv"), QString::fromStdString(dir.path()),
                                                  QStringLiteral("clip.mkv"), "Door");
        ASSERT_TRUE(writer);
        for (const auto& frame : pictures)
            writer->write(frame);
    }
    const std::string path = RecordedFile(dir);
    EXPECT_NE(path.find("/clip"), std::string::npos) << path;
    std::string probe;
    // Here ffprobe counts frames, not packets, so it has to decode the pictures. Size and count
    // come out right only if the parameter sets reached the file.
    ASSERT_EQ(CorvaneTest::RunCommand("ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,"
                                      "nb_read_frames -of csv=p=0 '" + path + "'",
                                      &probe),
              0);
    // One second at 30 pictures a second, starting with a key frame, so none is dropped and all 30
    // decode.
    EXPECT_NE(probe.find("h264,320,240,30"), std::string::npos) << probe;
}

TEST(FileWriterRecording, TheSignedContainerToAndNoOtherKind)
{
    // An unsupported suffix gives a null writer, which callers have to check before writing.
    EXPECT_FALSE(FileWriterRecording::Create(QStringLiteral("avi"), QStringLiteral("/tmp"), QStringLiteral("c.avi"), ""));
    const std::string video = Fixture("mkv-writer.h264", "-f lavfi -i testsrc=size=320x240:rate=30 -t 2 "
                                                         "-c:v libx264 -preset ultrafast -g 30 -bf 0 -f h264");
    ASSERT_FALSE(video.empty());
    CorvaneTest::TempDir dir;
    {
        auto writer = FileWriterRecording::Create(QStringLiteral("kvx"), QString::fromStdString(dir.path()),
                                                  QStringLiteral("clip(Lobby).kvx"), "Door");
        ASSERT_TRUE(writer);
        for (const auto& frame : VideoPackets(video))
            writer->write(frame);
    }
    const std::string path = RecordedFile(dir);
    // The underscore straight after the closing bracket shows that the base name is kept whole,
    // brackets included, and that more text follows it before the suffix.
    EXPECT_NE(path.find("/clip(Lobby)_"), std::string::npos) << path;
    // This container is not probed; the size only shows that more than a bare stub was written.
    EXPECT_GT(CorvaneTest::ReadFile(path).size(), 1000u);
}
