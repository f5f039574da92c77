// Legacy backup files made by a generator written from the file layout
// alone (qel_generator.py), read back; damaged ones end cleanly.

#include "MediaSource/QelReader.h"

#include "DrivenReader.h"
#include "TestSupport.h"

#include "Media/AudioSourceFrame.h"
#include "Media/VideoSourceFrame.h"
#include "MediaSource/QelLayout.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QString>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Corvane::Media;
using ReaderTest::Driven;
using Frames = std::vector<std::shared_ptr<MediaSourceFrameBase>>;

constexpr qint64 kStart = 1709640125; // seconds, the generator's default

qint64 LocalOffsetMsec()
{
    return qint64(QTimeZone::systemTimeZone().standardTimeOffset(QDateTime::currentDateTime())) * 1000;
}

QByteArray Payload(const MediaSourceFrameBase& frame)
{
    return QByteArray(reinterpret_cast<const char*>(frame.data.get()), static_cast<int>(frame.dataSize));
}

const VideoSourceFrame& AsVideo(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    return static_cast<const VideoSourceFrame&>(*frame);
}

class QelReaderTest : public ::testing::Test
{
protected:
    QString Make(const std::string& name, const std::string& options)
    {
        const std::string path = m_dir.file(name);
        const std::string command = "python3 '" + CorvaneTest::SourceDir()
                                    + "/tests/CorvaneMediaFramework/MediaSource/qel_generator.py' '" + path + "' "
                                    + options;
        EXPECT_EQ(CorvaneTest::RunCommand(command), 0) << command;
        return QString::fromStdString(path);
    }
    // Opens `path`; the open result and every frame read.
    Frames Open(Driven<QelReader>& reader, const QString& path, MediaControlBase::Error expected)
    {
        QSignalSpy results(&reader, &QelReader::openResult);
        reader.open(path);
        Frames frames = reader.run();
        EXPECT_EQ(results.count(), 1) << path.toStdString();
        if (results.count() == 1) {
            EXPECT_EQ(results.at(0).at(0).value<MediaControlBase::Error>(), expected) << path.toStdString();
        }
        return frames;
    }

    CorvaneTest::TempDir m_dir;
};

TEST(QelLayout, PackedNumbersAndCodes)
{
    const struct
    {
        uint8_t bytes[5];
        int32_t a;
        int32_t b;
    } packed[] = {
        {{0x00, 0x00, 0x80, 0x00, 0x00}, 0, 0x400000}, // b2 bit 7 ignored in A only
        {{0x00, 0x00, 0x00, 0x01, 0x60}, 7, 0x160},
        {{0x00, 0x00, 0x00, 0x80, 0x01}, 0x200, 1},
        {{0x7f, 0xff, 0x7f, 0xff, 0x60}, -1, -4194464},
        {{0xe0, 0x7f, 0xff, 0x7f, 0xff}, -1056965121, -1},
    };
    for (const auto& c : packed) {
        EXPECT_EQ(Qel::unpackA(c.bytes), c.a) << int(c.bytes[0]);
        EXPECT_EQ(Qel::unpackB(c.bytes), c.b) << int(c.bytes[0]);
    }
    EXPECT_EQ(Qel::resolution(5), QSize(352, 240));
    EXPECT_EQ(Qel::resolution(20), QSize(1920, 1080));
    EXPECT_EQ(Qel::aacSampleRate(8), 16000);
    EXPECT_EQ(Qel::aacSampleRate(13), 16000);
    EXPECT_EQ(Qel::aacSampleRate(3), 48000);
    EXPECT_EQ(Qel::videoCodec(0x37), 4);
    EXPECT_EQ(Qel::audioCodec(0x2c), 5);
}

TEST_F(QelReaderTest, EachHeaderLengthPlaysWithItsTimes)
{
    const struct
    {
        const char* options;
        int header;
        bool localTimes;
        const char* device;
    } cases[] = {
        {"--header 48", 48, true, "Gate 1"},
        {"--header 53 --gap --timezone", 53, false, "Gate 1"},
        {"--header 60", 60, true, ""},
    };
    for (const auto& c : cases) {
        Driven<QelReader> reader;
        const Frames frames = Open(reader, Make("clip.qel", c.options), MediaControlBase::NoError);
        EXPECT_EQ(reader.headerLength(), c.header) << c.options;
        EXPECT_EQ(reader.appliesLocalOffset(), c.localTimes) << c.options;
        EXPECT_EQ(reader.deviceName(), QString::fromUtf8(c.device)) << c.options;
        ASSERT_EQ(frames.size(), 18u) << c.options;
        const qint64 offset = c.localTimes ? LocalOffsetMsec() : 0;
        const auto& key = AsVideo(frames[0]);
        EXPECT_EQ(Payload(key), QByteArray(300, 'A')) << c.options;
        EXPECT_EQ(key.frameType, 1);
        EXPECT_EQ(key.videoCodec, static_cast<int32_t>(VideoCodecType::H264));
        EXPECT_EQ(key.width, 1280) << c.options;
        EXPECT_EQ(key.height, 720) << c.options;
        EXPECT_EQ(key.timestampMsec, kStart * 1000 - offset) << c.options;
        const auto& audio = static_cast<const AudioSourceFrame&>(*frames[1]);
        EXPECT_EQ(audio.audioCodec, static_cast<int32_t>(AudioCodecType::G711U));
        EXPECT_EQ(audio.sampleRate, 8000);
        EXPECT_EQ(Payload(audio).size(), 160);
        // The second picture of a second is placed by the millisecond clock.
        EXPECT_EQ(AsVideo(frames[2]).timestampMsec, key.timestampMsec + 400) << c.options;
        EXPECT_EQ(Payload(*frames[5]), QByteArray(40, 'b')) << c.options;
    }
    // Ranges start at their first key frame; with the time-zone block the
    // times are taken as they are.
    Driven<QelReader> reader;
    Open(reader, Make("gap.qel", "--gap --timezone"), MediaControlBase::NoError);
    EXPECT_EQ(reader.getTimeline(), (QMap<qint64, qint64>{{kStart * 1000, (kStart + 2) * 1000},
                                                          {(kStart + 13) * 1000, (kStart + 15) * 1000}}));
}

TEST_F(QelReaderTest, AProtectedBackupPlaysOnlyAfterItsPassword)
{
    const QString path = Make("protected.qel", "--password 'open sesame' --timezone");
    Driven<QelReader> reader;
    EXPECT_TRUE(Open(reader, path, MediaControlBase::PasswordRequired).empty());
    QSignalSpy results(&reader, &QelReader::openResult);
    reader.checkPassword(QStringLiteral("open sesamE"));
    EXPECT_TRUE(reader.run().empty());
    EXPECT_EQ(results.count(), 0);
    reader.checkPassword(QStringLiteral("open sesame"));
    const Frames frames = reader.run();
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(0).value<MediaControlBase::Error>(), MediaControlBase::NoError);
    ASSERT_EQ(frames.size(), 18u);
    EXPECT_EQ(Payload(*frames[0]), QByteArray(300, 'A'));
    EXPECT_EQ(Payload(*frames[1]), QByteArray(160, '\x55'));
}

TEST_F(QelReaderTest, PicturesCarryTheFixedMasksAndTheirOwnRectangles)
{
    const auto near = [](const VideoMaskEntry& m, int type, float x, float y, float w, float h) {
        return m.type == type && m.flag == 1 && std::abs(m.x - x) < 1e-6f && std::abs(m.y - y) < 1e-6f
               && std::abs(m.width - w) < 1e-6f && std::abs(m.height - h) < 1e-6f;
    };
    {
        Driven<QelReader> reader;
        const Frames frames = Open(reader, Make("masks.qel", "--frame-masks --timezone"), MediaControlBase::NoError);
        ASSERT_EQ(reader.privacyMasks().size(), 2);
        EXPECT_EQ(reader.privacyMasks()[0].keys().size(), 2); // repeated at its end
        EXPECT_EQ(reader.privacyMasks()[1].keys().size(), 1); // its start only
        ASSERT_EQ(frames.size(), 18u);
        const auto& first = AsVideo(frames[0]).masks;
        ASSERT_EQ(first.size(), 4u);
        EXPECT_TRUE(near(first[0], 0, 0.1f, 0.1f, 0.2f, 0.2f));
        EXPECT_TRUE(near(first[1], 0, 0.5f, 0.5f, 0.5f, 0.5f));
        EXPECT_TRUE(near(first[2], 1, 0.1f, 0.1f, 0.2f, 0.2f));
        EXPECT_TRUE(near(first[3], 1, 0.0f, 0.0f, 0.05f, 0.05f));
        EXPECT_EQ(AsVideo(frames[2]).masks.size(), 2u); // no mask record after it
        EXPECT_EQ(AsVideo(frames[12]).masks.size(), 3u); // second 4: the first fixed mask is over
    }
    // Rectangles of a picture without a size are dropped.
    Driven<QelReader> reader;
    const Frames frames = Open(reader, Make("nosize.qel", "--frame-masks --zero-size --timezone"),
                               MediaControlBase::NoError);
    ASSERT_EQ(frames.size(), 18u);
    EXPECT_EQ(AsVideo(frames[0]).masks.size(), 2u);
}

TEST_F(QelReaderTest, DamagedBackupsOpenAndEndCleanly)
{
    constexpr auto kNothing = MediaControlBase::ResourceError; // shown as invalid media
    const struct
    {
        const char* damage;
        MediaControlBase::Error result;
        size_t frames;
        int header;
        int keyFrames;
    } cases[] = {
        {"keyframe-past-tail", MediaControlBase::NoError, 18, 53, 0},
        {"timeline-past-tail", kNothing, 0, 60, 6}, // no information block: records cannot be read
        {"record-past-end", MediaControlBase::NoError, 15, 53, 6},
        {"mask-count", MediaControlBase::NoError, 18, 53, 6},
        {"tail-offsets", kNothing, 0, 60, 0},
    };
    for (const auto& c : cases) {
        Driven<QelReader> reader;
        const Frames frames = Open(reader, Make("damaged.qel", std::string("--timezone --damage ") + c.damage), c.result);
        EXPECT_EQ(frames.size(), c.frames) << c.damage;
        EXPECT_EQ(reader.headerLength(), c.header) << c.damage;
        EXPECT_EQ(reader.keyFrameIndex().size(), c.keyFrames) << c.damage;
    }
    Driven<QelReader> reader;
    Open(reader, QString::fromStdString(m_dir.file("clip.mp4")), MediaControlBase::FormatError);
}

// Files with nothing to play fail to open instead of showing nothing for
// ever: empty, random, cut before the tables, a damaged tail.
TEST_F(QelReaderTest, FilesWithNothingWholeFailToOpen)
{
    const QString good = Make("whole.qel", "--timezone");
    const QByteArray bytes = [&] {
        QFile file(good);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    QByteArray random(4096, 0);
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 2654435761u) >> 13);
    QByteArray tail = bytes;
    for (int i = 1; i <= 10; ++i)
        tail[tail.size() - i] = char(0xff);
    const struct
    {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty", {}},
        {"random", random},
        {"cut-in-half", bytes.left(bytes.size() / 2)},
        {"cut-at-first-record", bytes.left(40)},
        {"tail", tail},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromStdString(m_dir.file(std::string(c.name) + ".qel"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        Driven<QelReader> reader;
        EXPECT_TRUE(Open(reader, path, MediaControlBase::ResourceError).empty()) << c.name;
    }
}

TEST_F(QelReaderTest, SeeksGoByTheKeyFrameTable)
{
    Driven<QelReader> reader;
    Open(reader, Make("clip.qel", "--timezone"), MediaControlBase::NoError);
    reader.seek((kStart + 2) * 1000 + 1, 1);
    Frames frames = reader.run();
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_EQ(frames[0]->timestampMsec, (kStart + 3) * 1000);
    // Backwards from the first key frame: that frame, then nothing until the next seek.
    reader.setSpeed(-1.0f, 0, 2);
    reader.seek(kStart * 1000, 2);
    frames = reader.run();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->timestampMsec, kStart * 1000);
}

} // namespace
