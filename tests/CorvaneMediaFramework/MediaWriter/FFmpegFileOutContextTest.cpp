// Matroska exports checked with ffprobe: streams, packet counts, the SubRip
// date-time texts, names after the files' times and splits.

#include "../Support/MediaFixtures.h"

#include "Locale/QLocaleManager.h"
#include "Media/AudioSourceFrame.h"
#include "Media/VideoSourceFrame.h"
#include "MediaWriter/FFmpegFileOutContext.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Corvane::Media;
using CorvaneMediaTest::AudioPackets;
using CorvaneMediaTest::Fixture;
using CorvaneMediaTest::VideoPackets;
using CorvaneTest::RunCommand;
using CorvaneTest::TempDir;
using Frames = std::vector<std::shared_ptr<MediaSourceFrameBase>>;

constexpr int64_t kT0 = 1709640125000; // a whole second

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string Probe(const QString& path, const std::string& entries)
{
    std::string out;
    RunCommand("ffprobe -v error -count_packets -show_entries " + entries + " -of csv=p=0 '" + path.toStdString() + "'",
               &out);
    return out;
}

QString LocalName(const QString& base, int64_t startMs, int64_t endMs)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs).toLocalTime();
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(endMs).toLocalTime();
    return base + "_" + start.toString("yyyyMMdd") + "_" + start.toString("hhmmss") + "_" + end.toString("hhmmss");
}

// The source frames of a clip, moved to device time starting at `start`.
Frames Clip(const std::string& name, const std::string& size, int64_t start, bool sound)
{
    const std::string video = Fixture(name + ".h264", "-f lavfi -i testsrc=size=" + size
                                                          + ":rate=30 -t 2 -c:v libx264 -preset ultrafast -g 30 -bf 0 "
                                                            "-f h264");
    Frames frames;
    // A raw stream has no times of its own: 30 pictures a second.
    int64_t index = 0;
    for (const auto& picture : VideoPackets(video)) {
        picture->timestampMsec = start + index++ * 100 / 3;
        frames.push_back(picture);
    }
    if (sound) {
        const std::string audio = Fixture(name + ".wav", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=2 "
                                                         "-c:a pcm_mulaw -ac 1");
        for (const auto& samples : AudioPackets(audio, static_cast<int>(AudioCodecType::G711U))) {
            samples->timestampMsec += start;
            frames.push_back(samples);
        }
    }
    std::stable_sort(frames.begin(), frames.end(),
                     [](const auto& a, const auto& b) { return a->timestampMsec < b->timestampMsec; });
    return frames;
}

std::shared_ptr<AudioSourceFrame> Silence(int64_t ms)
{
    const std::string payload(160, '\xff');
    auto frame = std::make_shared<AudioSourceFrame>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    frame->timestampMsec = ms;
    frame->audioCodec = static_cast<int32_t>(AudioCodecType::G711U);
    frame->channels = 1;
    frame->sampleRate = 8000;
    return frame;
}

TEST(FFmpegFileOutContextTest, VideoSoundAndDateTimeSubtitles)
{
    TempDir dir;
    const Frames frames = Clip("export-a", "320x240", kT0, true);
    QString written;
    {
        FFmpegFileOutContext context;
        QSignalSpy failed(&context, &FFmpegFileOutContext::writeFailed);
        context.setFilePath(Q(dir.file("out")), QStringLiteral("Export.mkv"));
        // Frames before the first key frame would be dropped: the clip starts
        // with one.
        for (const auto& frame : frames)
            ASSERT_TRUE(context.DoWrite(frame));
        context.CloseFile();
        EXPECT_EQ(failed.count(), 0);
        written = context.lastFilePath();
    }
    const int64_t last = frames.back()->timestampMsec;
    int64_t lastVideo = 0;
    for (const auto& frame : frames)
        if (frame->getMediaType() == static_cast<int32_t>(MediaType::Video))
            lastVideo = std::max(lastVideo, frame->timestampMsec);
    EXPECT_EQ(QFileInfo(written).fileName(), LocalName("Export", kT0, std::max(last, lastVideo)) + ".mkv");
    const std::string streams = Probe(written, "stream=codec_name,nb_read_packets");
    EXPECT_NE(streams.find("h264,60"), std::string::npos) << streams;
    EXPECT_NE(streams.find("pcm_mulaw,"), std::string::npos) << streams;
    EXPECT_NE(streams.find("subrip,"), std::string::npos) << streams;
    // One text a second of video, the first with the first picture.
    std::string times;
    RunCommand("ffprobe -v error -select_streams s -show_entries packet=pts_time,duration_time -of csv=p=0 '"
                   + written.toStdString() + "'",
               &times);
    QStringList packets = QString::fromStdString(times).split('\n', Qt::SkipEmptyParts);
    for (QString& packet : packets)
        packet = packet.trimmed();
    EXPECT_EQ(packets, (QStringList{"0.000000,1.000000", "1.000000,1.000000"})) << times;
    // The texts are the local date-times of the frames that start each second.
    std::string srt;
    ASSERT_EQ(RunCommand("ffmpeg -v error -i '" + written.toStdString() + "' -map 0:s -f srt -", &srt), 0);
    for (int64_t t : {kT0, kT0 + 1000}) {
        QString text = Corvane::QLocaleManager::getInstance()->getDateTime24h(qlonglong(t));
        if (text.isEmpty())
            text = QDateTime::fromMSecsSinceEpoch(t).toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
        const std::string expected = text.toStdString();
        ASSERT_FALSE(expected.empty());
        EXPECT_NE(srt.find(expected), std::string::npos) << expected << "\n" << srt;
    }
}

TEST(FFmpegFileOutContextTest, AResolutionChangeGivesTwoFilesNamedByTheirTimes)
{
    TempDir dir;
    Frames frames = Clip("export-a", "320x240", kT0, false);
    const Frames second = Clip("export-b", "160x120", kT0 + 5000, false);
    frames.insert(frames.end(), second.begin(), second.end());
    auto now = std::chrono::steady_clock::now();
    {
        FFmpegFileOutContext context;
        context.setSteadyClock([&] { return now; });
        context.setFilePath(Q(dir.file("out")), QStringLiteral("Export.mkv"));
        for (const auto& frame : frames) {
            now += std::chrono::milliseconds(40); // the file opens after a second without sound
            ASSERT_TRUE(context.DoWrite(frame));
        }
    } // destruction closes the second file
    QStringList files = QDir(Q(dir.file("out"))).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(",").toStdString();
    const QString firstName = LocalName("Export", kT0, frames[59]->timestampMsec) + ".mkv";
    const QString secondName = LocalName("Export", kT0 + 5000, frames.back()->timestampMsec) + ".mkv";
    EXPECT_TRUE(files.contains(firstName)) << files.join(",").toStdString();
    EXPECT_TRUE(files.contains(secondName)) << files.join(",").toStdString();
    EXPECT_NE(Probe(dir.path().c_str() + QStringLiteral("/out/") + firstName, "stream=codec_name,width,nb_read_packets")
                  .find("h264,320,60"),
              std::string::npos);
    EXPECT_NE(Probe(dir.path().c_str() + QStringLiteral("/out/") + secondName, "stream=codec_name,width,nb_read_packets")
                  .find("h264,160,60"),
              std::string::npos);
}

TEST(FFmpegFileOutContextTest, ShortRecordingsAreWrittenAtCloseAndEarlySoundIsBounded)
{
    TempDir dir;
    const auto now = std::chrono::steady_clock::now();
    Frames frames;
    // Ten seconds of sound before the first picture: only the last seconds stay.
    for (int i = 0; i < 500; ++i)
        frames.push_back(Silence(kT0 - 10000 + i * 20));
    const Frames pictures = Clip("export-a", "320x240", kT0, false);
    // A short recording: a handful of pictures, the clock never reaching 1 s.
    frames.insert(frames.end(), pictures.begin(), pictures.begin() + 5);
    FFmpegFileOutContext context;
    context.setSteadyClock([&] { return now; });
    context.setFilePath(Q(dir.file("out")), QStringLiteral("Short.mkv"));
    for (const auto& frame : frames)
        ASSERT_TRUE(context.DoWrite(frame));
    // Sound came first, so the file opened at the key frame.
    context.CloseFile();
    const std::string streams = Probe(context.lastFilePath(), "stream=codec_name,nb_read_packets");
    EXPECT_NE(streams.find("h264,5"), std::string::npos) << streams;
    std::istringstream lines(streams);
    std::string line;
    int audioPackets = -1;
    while (std::getline(lines, line))
        if (line.rfind("pcm_mulaw,", 0) == 0)
            audioPackets = std::stoi(line.substr(10));
    EXPECT_GE(audioPackets, 140);
    EXPECT_LE(audioPackets, 151);
}

TEST(FFmpegFileOutContextTest, NamesWithoutExtensionAndUnsupportedSoundFail)
{
    TempDir dir;
    const Frames frames = Clip("export-a", "320x240", kT0, false);
    {
        FFmpegFileOutContext context;
        context.setFilePath(Q(dir.file("out")), QStringLiteral("Export"));
        auto now = std::chrono::steady_clock::now();
        context.setSteadyClock([&] { return now; });
        ASSERT_TRUE(context.DoWrite(frames[0]));
        now += std::chrono::seconds(2);
        EXPECT_FALSE(context.DoWrite(frames[1]));
    }
    {
        FFmpegFileOutContext context;
        QSignalSpy failed(&context, &FFmpegFileOutContext::writeFailed);
        context.setFilePath(Q(dir.file("out")), QStringLiteral("G723.mkv"));
        auto g723 = Silence(kT0);
        g723->audioCodec = static_cast<int32_t>(AudioCodecType::Reserved3);
        ASSERT_TRUE(context.DoWrite(g723));
        EXPECT_FALSE(context.DoWrite(frames[0]));
        ASSERT_GE(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Can not find audio codec"));
    }
    EXPECT_TRUE(QDir(Q(dir.file("out"))).entryList(QDir::Files).isEmpty());
}

} // namespace
