// Exports written by the real writer, read back; damaged files end cleanly.

#include "MediaSource/KvxReader.h"

#include "DrivenReader.h"
#include "TestSupport.h"

#include "Media/AudioSourceFrame.h"
#include "Media/VideoSourceFrame.h"
#include "MediaWriter/KvxFileOutContext.h"
#include "MediaWriter/KvxFileParam.h"
#include "SignatureVerifier/KvxLayout.h"
#include "SignatureVerifier/SigningCertificate.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QString>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Corvane::Media;
using ReaderTest::Driven;
using Frames = std::vector<std::shared_ptr<MediaSourceFrameBase>>;

constexpr int64_t kT0 = 1709640125000;

std::shared_ptr<VideoSourceFrame> Video(int64_t ms, bool key, char fill)
{
    const std::string payload(static_cast<size_t>(key ? 300 : 40), fill);
    auto frame = std::make_shared<VideoSourceFrame>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    frame->timestampMsec = ms;
    frame->frameType = static_cast<int32_t>(key ? VideoFrameType::KeyFrame : VideoFrameType::NonKeyFrame);
    frame->videoCodec = static_cast<int32_t>(VideoCodecType::H264);
    frame->width = 1280;
    frame->height = 720;
    return frame;
}

std::shared_ptr<AudioSourceFrame> Audio(int64_t ms)
{
    const std::string payload(160, 'a');
    auto frame = std::make_shared<AudioSourceFrame>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    frame->timestampMsec = ms;
    frame->audioCodec = static_cast<int32_t>(AudioCodecType::G711U);
    frame->channels = 1;
    frame->sampleRate = 8000;
    frame->bitsPerSample = 8;
    frame->bitrate = 64000;
    return frame;
}

// Ten seconds: a key frame each second (filled with its second's letter),
// a non-key frame and a sound frame between; a gap of 6 s after second 4
// makes a second recorded range.
std::vector<std::shared_ptr<MediaSourceFrameBase>> Clip()
{
    std::vector<std::shared_ptr<MediaSourceFrameBase>> frames;
    for (int s = 0; s < 10; ++s) {
        const int64_t t = kT0 + s * 1000 + (s >= 5 ? 6000 : 0);
        frames.push_back(Video(t, true, static_cast<char>('A' + s)));
        frames.push_back(Audio(t + 10));
        frames.push_back(Video(t + 500, false, static_cast<char>('a' + s)));
    }
    return frames;
}

int VideoCount(const Frames& frames)
{
    int count = 0;
    for (const auto& frame : frames)
        count += frame->getMediaType() == static_cast<int32_t>(MediaType::Video);
    return count;
}

MediaControlBase::Error ResultAt(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<MediaControlBase::Error>();
}

class KvxReaderTest : public ::testing::Test
{
protected:
    QString Write(KvxFileParam param)
    {
        KvxFileOutContext context;
        context.setFileParam(QString::fromStdString(m_dir.file("out")), QStringLiteral("Export.kvx"), param);
        EXPECT_TRUE(context.InitializeFile());
        for (const auto& frame : Clip())
            EXPECT_TRUE(context.WriteFrame(frame));
        context.CloseFile();
        return context.lastFilePath();
    }
    QString WritePlain()
    {
        KvxFileParam param;
        param.channelName = QStringLiteral("Lobby");
        param.useDigitalSignature = false;
        return Write(param);
    }
    // A copy of `source` with `length` bytes at `at` replaced by `bytes`.
    QString Patched(const QString& source, const QString& name, qint64 at, const QByteArray& bytes, qint64 cut = -1)
    {
        QFile in(source);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray data = in.readAll();
        if (at >= 0)
            data.replace(static_cast<int>(at), bytes.size(), bytes);
        if (cut >= 0)
            data.truncate(static_cast<int>(cut));
        const QString path = QString::fromStdString(m_dir.file(name.toStdString()));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
        return path;
    }
    static QByteArray I32(qint32 value)
    {
        QByteArray bytes(4, 0);
        qToBigEndian(value, bytes.data());
        return bytes;
    }
    static QByteArray I64(qint64 value)
    {
        QByteArray bytes(8, 0);
        qToBigEndian(value, bytes.data());
        return bytes;
    }

    CorvaneTest::TempDir m_dir;
};

TEST_F(KvxReaderTest, PlaysAnExportAsItWasWritten)
{
    const QString path = WritePlain();
    Driven<KvxReader> reader;
    QSignalSpy results(&reader, &KvxReader::openResult);
    reader.open(path);
    const Frames frames = reader.run();
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(ResultAt(results, 0), MediaControlBase::NoError);
    ASSERT_EQ(frames.size(), 30u);
    const auto& key = static_cast<const VideoSourceFrame&>(*frames[0]);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key.data.get()), static_cast<int>(key.dataSize)),
              QByteArray(300, 'A'));
    EXPECT_EQ(key.frameType, 1);
    EXPECT_EQ(key.videoCodec, static_cast<int32_t>(VideoCodecType::H264));
    EXPECT_EQ(key.width, 1280);
    EXPECT_EQ(key.height, 720);
    EXPECT_EQ(key.timestampMsec, kT0);
    EXPECT_EQ(key.playbackTimeMsec, kT0);
    const auto& audio = static_cast<const AudioSourceFrame&>(*frames[1]);
    EXPECT_EQ(audio.getMediaType(), static_cast<int32_t>(MediaType::Audio));
    EXPECT_EQ(audio.dataSize, 160u);
    EXPECT_EQ(audio.sampleRate, 8000);
    EXPECT_EQ(audio.bitrate, 64000);
    const auto& later = static_cast<const VideoSourceFrame&>(*frames[15]);
    EXPECT_EQ(later.timestampMsec, kT0 + 11000);
    EXPECT_TRUE(later.discontinuity); // 6 s after the previous picture
    EXPECT_EQ(reader.getTimeline(), (QMap<qint64, qint64>{{kT0, kT0 + 4500}, {kT0 + 11000, kT0 + 15500}}));
}

TEST_F(KvxReaderTest, AProtectedExportPlaysOnlyAfterItsPassword)
{
    KvxFileParam param;
    param.useDigitalSignature = false;
    param.usePassword = true;
    param.password = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString path = Write(param);
    Driven<KvxReader> reader;
    QSignalSpy results(&reader, &KvxReader::openResult);
    reader.open(path);
    EXPECT_TRUE(reader.run().empty());
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(ResultAt(results, 0), MediaControlBase::PasswordRequired);

    for (const char* wrong : {"", "0123456789abcdef0123456789abcdeX", "0123456789abcdef"}) {
        reader.checkPassword(QString::fromUtf8(wrong));
        EXPECT_TRUE(reader.run().empty()) << wrong;
        EXPECT_EQ(results.count(), 1) << wrong; // no answer to a wrong password
    }
    // Only the first 32 bytes count.
    reader.checkPassword(param.password + QStringLiteral("and more"));
    const Frames frames = reader.run();
    ASSERT_EQ(results.count(), 2);
    EXPECT_EQ(ResultAt(results, 1), MediaControlBase::NoError);
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(frames[2]->data.get()), static_cast<int>(frames[2]->dataSize)),
              QByteArray(40, 'a'));
}

TEST_F(KvxReaderTest, SignatureAndCertificateAreReadAtOpen)
{
    KvxFileParam param;
    const auto location = Corvane::SigningCertificate::LocationIn(QString::fromStdString(m_dir.path()),
                                                                  QString::fromStdString(m_dir.file("data")));
    ASSERT_TRUE(Corvane::SigningCertificate::Ensure(location, &param.certificatePassword));
    param.certificatePath = location.pfxPath;
    const QString path = Write(param);
    QFile cer(location.cerPath);
    ASSERT_TRUE(cer.open(QIODevice::ReadOnly));
    Driven<KvxReader> reader;
    reader.open(path);
    EXPECT_EQ(reader.run(2).size(), 2u);
    EXPECT_EQ(reader.signature().size(), Corvane::Kvx::SignatureSize);
    EXPECT_EQ(reader.certificate(), cer.readAll());
}

TEST_F(KvxReaderTest, NamesAndFilesThatDoNotOpen)
{
    const QString plain = WritePlain();
    const QString upper = QString::fromStdString(m_dir.file("COPY.KVX"));
    const QString mp4 = QString::fromStdString(m_dir.file("copy.mp4"));
    const QString bare = QString::fromStdString(m_dir.file("copy"));
    for (const QString& copy : {upper, mp4, bare})
        ASSERT_TRUE(QFile::copy(plain, copy));
    const struct
    {
        QString path;
        MediaControlBase::Error result;
        size_t frames;
    } cases[] = {
        {upper, MediaControlBase::NoError, 30},
        {bare, MediaControlBase::NoError, 30}, // no suffix: not checked
        {mp4, MediaControlBase::FormatError, 0},
        {QString::fromStdString(m_dir.file("missing.kvx")), MediaControlBase::ResourceError, 0},
        {QString::fromStdString(m_dir.path()) + "/out.kvx/..", MediaControlBase::ResourceError, 0},
    };
    for (const auto& c : cases) {
        Driven<KvxReader> reader;
        QSignalSpy results(&reader, &KvxReader::openResult);
        reader.open(c.path);
        EXPECT_EQ(reader.run().size(), c.frames) << c.path.toStdString();
        ASSERT_EQ(results.count(), 1) << c.path.toStdString();
        EXPECT_EQ(ResultAt(results, 0), c.result) << c.path.toStdString();
    }
}

TEST_F(KvxReaderTest, DamagedFilesEndReadingCleanly)
{
    const QString plain = WritePlain();
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 size = file.size();
    const QByteArray bytes = file.readAll();
    // Sections of the file as written: 1, 2, 4, 5.
    const qint64 framesStart = qFromBigEndian<qint64>(bytes.constData() + 28);
    ASSERT_EQ(qFromBigEndian<qint32>(bytes.constData() + 24), 2);
    constexpr auto kNoError = MediaControlBase::NoError;
    constexpr auto kNothing = MediaControlBase::ResourceError; // shown as invalid media
    const struct
    {
        const char* name;
        qint64 at;
        QByteArray bytes;
        qint64 cut;
        MediaControlBase::Error result;
        size_t frames;
    } cases[] = {
        {"interrupted", 0, QByteArray(Corvane::Kvx::IndexSize, 0), -1, kNothing, 0},
        {"count17", 0, I32(17), -1, kNothing, 0},
        {"countNegative", 0, I32(-1), -1, kNothing, 0},
        {"framesPastTheFile", 36, I64(size + 1), -1, kNoError, 30}, // read as a cut file: every record is whole
        {"framesBeforeTheIndex", 28, I64(10), -1, kNothing, 0},
        {"truncatedInFirstRecord", -1, {}, framesStart + 300, kNothing, 0},
        {"truncatedMidFrames", -1, {}, framesStart + 400, kNoError, 1},
        {"secondRecordTooLong", framesStart + 334 + 10, I32(0x7fffffff), -1, kNoError, 1},
        {"secondRecordNegative", framesStart + 334 + 10, I32(-5), -1, kNoError, 1},
        {"thirdRecordMarker", framesStart + 334 + 198, QByteArray(1, 1), -1, kNoError, 2},
        {"firstRecordMarker", framesStart, QByteArray(1, 1), -1, kNothing, 0},
    };
    for (const auto& c : cases) {
        const QString path = Patched(plain, QString::fromUtf8(c.name) + ".kvx", c.at, c.bytes, c.cut);
        Driven<KvxReader> reader;
        QSignalSpy results(&reader, &KvxReader::openResult);
        reader.open(path);
        EXPECT_EQ(reader.run().size(), c.frames) << c.name;
        ASSERT_EQ(results.count(), 1) << c.name;
        EXPECT_EQ(ResultAt(results, 0), c.result) << c.name;
        EXPECT_TRUE(reader.signature().isEmpty()) << c.name;
    }
}

// A copy cut short anywhere in its frames plays every whole frame before the
// cut; the key-frame index and the ranges lost with the end of the file are
// rebuilt, so seeking and the timeline still work.
TEST_F(KvxReaderTest, ACutFilePlaysEveryWholeFrameBeforeTheCut)
{
    const QString plain = WritePlain();
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qint64 framesStart = qFromBigEndian<qint64>(bytes.constData() + 28);
    // One second of the clip: key frame 334, sound 198, other frame 74 bytes.
    constexpr qint64 kSecond = 334 + 198 + 74;
    const struct
    {
        qint64 cut; // bytes kept after the start of the frames
        size_t frames;
        QMap<qint64, qint64> timeline;
    } cases[] = {
        {kSecond * 5 + 334 + 10, 16, {{kT0, kT0 + 4500}, {kT0 + 11000, kT0 + 11000}}},
        {kSecond * 5, 15, {{kT0, kT0 + 4500}}},
        {kSecond * 10 - 1, 29, {{kT0, kT0 + 4500}, {kT0 + 11000, kT0 + 15000}}},
        {kSecond * 10 + 20, 30, {{kT0, kT0 + 4500}, {kT0 + 11000, kT0 + 15500}}}, // cut inside the key-frame index
    };
    for (const auto& c : cases) {
        const std::string name = "cut" + std::to_string(c.cut);
        const QString path = Patched(plain, QString::fromStdString(name) + ".kvx", -1, {}, framesStart + c.cut);
        Driven<KvxReader> reader;
        QSignalSpy results(&reader, &KvxReader::openResult);
        reader.open(path);
        const Frames frames = reader.run();
        ASSERT_EQ(results.count(), 1) << name;
        EXPECT_EQ(ResultAt(results, 0), MediaControlBase::NoError) << name;
        ASSERT_EQ(frames.size(), c.frames) << name;
        const Frames clip = Clip();
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i]->timestampMsec, clip[i]->timestampMsec) << name << " frame " << i;
            EXPECT_EQ(frames[i]->dataSize, clip[i]->dataSize) << name << " frame " << i;
        }
        EXPECT_EQ(reader.getTimeline(), c.timeline) << name;
        if (c.frames > 15) {
            reader.seek(kT0 + 10000, 1); // forward to the first key frame after the gap
            const Frames after = reader.run();
            ASSERT_FALSE(after.empty()) << name;
            EXPECT_EQ(after.front()->timestampMsec, kT0 + 11000) << name;
            EXPECT_EQ(after.size(), c.frames - 15) << name;
        }
    }
}

TEST_F(KvxReaderTest, SeeksAndFastPlayGoByTheKeyFrameIndex)
{
    const QString path = WritePlain();
    Driven<KvxReader> reader;
    reader.open(path);
    reader.run(1);

    reader.seek(kT0 + 2400, 1); // forward: the next key frame
    Frames frames = reader.run();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front()->timestampMsec, kT0 + 3000);
    EXPECT_EQ(frames.size(), 21u);

    reader.seek(kT0 + 16000, 2); // past the last key frame
    EXPECT_TRUE(reader.run().empty());

    reader.setSpeed(-1.0f, 0, 3);
    reader.seek(kT0 - 1, 3); // backward before the first key frame
    EXPECT_TRUE(reader.run().empty());

    reader.setSpeed(4.0f, 0, 4);
    reader.seek(kT0, 4);
    frames = reader.run();
    EXPECT_EQ(frames.size(), 10u);
    EXPECT_EQ(VideoCount(frames), 10);
    for (const auto& frame : frames)
        EXPECT_EQ(static_cast<const VideoSourceFrame&>(*frame).frameType, 1);

    reader.setSpeed(-1.0f, 0, 5);
    reader.seek(kT0 + 12200, 5); // backward: key frames only, newest first
    frames = reader.run();
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames.front()->timestampMsec, kT0 + 12000);
    EXPECT_EQ(frames.back()->timestampMsec, kT0);
}

} // namespace
