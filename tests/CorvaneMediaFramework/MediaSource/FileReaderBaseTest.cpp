// The request and read rules every container reader shares, through a reader
// of records kept in memory, in simulated time.

#include "MediaSource/FileReaderBase.h"

#include "SourceTestSupport.h"
#include "TestSupport.h"

#include "Media/AudioSourceFrame.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Media/VideoSourceFrame.h"
#include "Runnable/MediaThreadPool.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {
using namespace Corvane::Media;
using SourceTest::ManualMediaClock;

constexpr int64_t kMs = 1000000;

struct Record
{
    int type; // 1 video, 2 audio
    qint64 timeMsec;
    bool key;
};

// Reads `records` one per pass; a seek goes to the first key frame at or
// after the time.
class MemoryReader final : public FileReaderBase
{
public:
    MemoryReader(std::vector<Record> records, std::shared_ptr<IMediaClock> clock)
        : FileReaderBase(std::move(clock))
        , m_records(std::move(records))
    {
    }
    ~MemoryReader() override
    {
        stopWorker();
        release();
    }

    std::vector<qint64> seeks()
    {
        std::lock_guard<std::mutex> lock(m_seekMutex);
        return m_seeks;
    }

protected:
    void _open() override
    {
        release();
        m_file.setFileName(m_requestedPath);
        if (!m_file.open(QIODevice::ReadOnly)) {
            emit openResult(MediaControlBase::ResourceError);
            return;
        }
        m_stream.setDevice(&m_file);
        m_readPosition = 0;
        loadInfos();
        loadKeyFrameIndex();
        loadTimelines();
        emit openResult(MediaControlBase::NoError);
    }
    void _seek(qint64 timeMsec) override
    {
        {
            std::lock_guard<std::mutex> lock(m_seekMutex);
            m_seeks.push_back(timeMsec);
        }
        m_readPosition = static_cast<qint64>(m_records.size());
        for (size_t i = 0; i < m_records.size(); ++i)
            if (m_records[i].type == 1 && m_records[i].key && m_records[i].timeMsec >= timeMsec) {
                m_readPosition = static_cast<qint64>(i);
                break;
            }
    }
    void _checkPassword() override {}
    void release() override
    {
        m_stream.setDevice(nullptr);
        m_file.close();
    }
    void pushVideoFrame() override
    {
        auto frame = std::make_shared<VideoSourceFrame>(reinterpret_cast<const uint8_t*>("v"), 1);
        frame->frameType = m_frameType;
        frame->timestampMsec = m_timestampMsec;
        frame->discontinuity = m_discontinuity;
        frame->frameSequence = m_videoCounter++;
        frame->cseq = m_serial;
        m_queue->push(frame);
    }
    bool readNextFrame() override
    {
        if (m_readPosition < 0 || m_readPosition >= static_cast<qint64>(m_records.size()))
            return false;
        const Record& record = m_records[static_cast<size_t>(m_readPosition)];
        m_mediaType = record.type;
        m_timestampMsec = record.timeMsec;
        m_payload = QByteArray("a");
        m_payloadSize = 1;
        if (record.type == 1) {
            m_frameType = record.key ? 1 : 2;
            applyVideoTimingRules(m_frameType, record.timeMsec);
            if (hopToNextKeyFrame(record.timeMsec))
                return true;
        }
        ++m_readPosition;
        return true;
    }
    void loadInfos() override {}
    void loadKeyFrameIndex() override {}
    void loadTimelines() override { m_recordedRanges = {{0, 1000}, {5000, 6000}, {0, 2000}}; }

private:
    std::vector<Record> m_records;
    std::mutex m_seekMutex;
    std::vector<qint64> m_seeks;
};

// Video every 40 ms (a key frame every 25), audio after each video record.
std::vector<Record> clipRecords(int videoFrames)
{
    std::vector<Record> records;
    for (int i = 0; i < videoFrames; ++i) {
        records.push_back({1, i * 40, i % 25 == 0});
        records.push_back({2, i * 40 + 1, false});
    }
    return records;
}

struct ReaderRig
{
    explicit ReaderRig(std::vector<Record> records)
    {
        MediaThreadPool::Initialize();
        CorvaneTest::WriteFile(file, "records live in memory");
        reader = std::make_unique<MemoryReader>(std::move(records), clock);
        reader->start();
        reader->open(QString::fromStdString(file));
        EXPECT_TRUE(clock->advanceBy(kMs));
    }

    std::vector<std::shared_ptr<MediaSourceFrameBase>> drain()
    {
        std::vector<std::shared_ptr<MediaSourceFrameBase>> frames;
        std::shared_ptr<MediaSourceFrameBase> frame;
        while (reader->frameQueue()->pop(frame))
            frames.push_back(frame);
        return frames;
    }

    CorvaneTest::TempDir dir;
    std::string file = dir.file("clip.rec");
    std::shared_ptr<ManualMediaClock> clock = std::make_shared<ManualMediaClock>(1);
    std::unique_ptr<MemoryReader> reader;
};

TEST(FileReaderBase, SeekMovesOnlyWithANewSerialAndRestartsNumbering)
{
    ReaderRig rig(clipRecords(200));
    ASSERT_TRUE(rig.clock->advanceBy(20 * kMs));
    rig.reader->seek(2000, 0); // the serial in force: nothing moves
    ASSERT_TRUE(rig.clock->advanceBy(10 * kMs));
    EXPECT_TRUE(rig.reader->seeks().empty());
    EXPECT_GE(rig.reader->frameQueue()->size(), 25u);

    rig.reader->seek(2000, 1);
    ASSERT_TRUE(rig.clock->advanceBy(kMs));
    EXPECT_EQ(rig.reader->seeks(), std::vector<qint64>{2000});
    const auto frames = rig.drain();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front()->frameSequence, 0);
    EXPECT_EQ(frames.front()->cseq, 1);
    EXPECT_EQ(frames.front()->timestampMsec, 2000);
}

TEST(FileReaderBase, PauseLetsOneMoreVideoFrameAndDropsAudio)
{
    ReaderRig rig(clipRecords(200));
    ASSERT_TRUE(rig.clock->advanceBy(10 * kMs));
    rig.drain();
    rig.reader->pause(0);
    ASSERT_TRUE(rig.clock->advanceBy(200 * kMs));
    const auto held = rig.drain();
    ASSERT_EQ(held.size(), 1u); // audio read while paused was dropped
    EXPECT_EQ(held.front()->getMediaType(), static_cast<int>(MediaType::Video));

    rig.reader->step(true, 0, 0); // a forward step lets exactly one more through
    ASSERT_TRUE(rig.clock->advanceBy(200 * kMs));
    const auto stepped = rig.drain();
    int videos = 0;
    for (const auto& frame : stepped)
        videos += frame->getMediaType() == static_cast<int>(MediaType::Video);
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(stepped.size(), 1u); // audio read while paused was dropped
}

TEST(FileReaderBase, AGapOfMoreThan3100MsIsADiscontinuity)
{
    ReaderRig rig({{1, 0, true}, {1, 3100, false}, {1, 6201, false}, {1, 6241, false}});
    ASSERT_TRUE(rig.clock->advanceBy(20 * kMs));
    const auto frames = rig.drain();
    ASSERT_EQ(frames.size(), 4u);
    const bool expected[] = {false, false, true, false};
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(std::static_pointer_cast<VideoSourceFrame>(frames[i])->discontinuity, expected[i]) << i;
}

TEST(FileReaderBase, FastAndReverseSpeedsReadKeyFramesOnly)
{
    for (const float speed : {4.0f, -1.0f}) {
        ReaderRig rig(clipRecords(200));
        rig.reader->setSpeed(speed, 0, 0);
        ASSERT_TRUE(rig.clock->advanceBy(kMs));
        rig.drain();
        ASSERT_TRUE(rig.clock->advanceBy(20 * kMs));
        const auto frames = rig.drain();
        ASSERT_FALSE(frames.empty()) << speed;
        for (const auto& frame : frames) {
            ASSERT_EQ(frame->getMediaType(), static_cast<int>(MediaType::Video)) << speed;
            EXPECT_EQ(std::static_pointer_cast<VideoSourceFrame>(frame)->frameType, 1) << speed;
        }
        // Each hop starts 5 ms past the frame read, in the playing direction.
        const auto seeks = rig.reader->seeks();
        ASSERT_FALSE(seeks.empty()) << speed;
        EXPECT_EQ(seeks.back(), frames.back()->timestampMsec + (speed < 0 ? -5 : 5)) << speed;
    }
}

TEST(FileReaderBase, StopsReadingAbove100QueuedFrames)
{
    ReaderRig rig(clipRecords(300));
    ASSERT_TRUE(rig.clock->advanceBy(1000 * kMs));
    EXPECT_EQ(rig.reader->frameQueue()->size(), FileReaderBase::kMaxQueuedFrames + 1);
    rig.reader->frameQueue()->popFront();
    ASSERT_TRUE(rig.clock->advanceBy(100 * kMs));
    EXPECT_EQ(rig.reader->frameQueue()->size(), FileReaderBase::kMaxQueuedFrames + 1);
}

TEST(FileReaderBase, SleepResumesAtTheLastVideoRecord)
{
    ReaderRig rig(clipRecords(200));
    ASSERT_TRUE(rig.clock->advanceBy(60 * kMs));
    const auto frames = rig.drain();
    qint64 lastVideo = 0;
    for (const auto& frame : frames)
        if (frame->getMediaType() == static_cast<int>(MediaType::Video))
            lastVideo = frame->timestampMsec;
    ASSERT_GT(lastVideo, 0);
    rig.reader->sleep(true);
    ASSERT_TRUE(rig.clock->advanceBy(kMs));
    EXPECT_EQ(rig.reader->frameQueue()->size(), 0u);
    ASSERT_TRUE(rig.clock->advanceBy(100 * kMs));
    EXPECT_EQ(rig.reader->frameQueue()->size(), 0u);
    rig.reader->sleep(false);
    ASSERT_TRUE(rig.clock->advanceBy(kMs));
    EXPECT_EQ(rig.reader->seeks(), std::vector<qint64>{lastVideo});
    EXPECT_EQ(rig.reader->getTimeline(), (QMap<qint64, qint64>{{0, 2000}, {5000, 6000}}));
}

} // namespace
