#include "Media/MediaSourceFrameQueue.h"
#include "Media/VideoSourceFrame.h"
#include "MediaWriter/KvxFileWriter.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace Corvane::Media;

std::shared_ptr<VideoSourceFrame> Video(int64_t ms, bool key)
{
    const std::string payload(200, 'v');
    auto frame = std::make_shared<VideoSourceFrame>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    frame->timestampMsec = ms;
    frame->frameType = key ? 1 : 2;
    frame->videoCodec = 2;
    return frame;
}

template <typename Predicate>
bool WaitFor(Predicate done)
{
    for (int i = 0; i < 2000 && !done(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

KvxFileParam Unsigned()
{
    KvxFileParam param;
    param.useDigitalSignature = false;
    return param;
}

TEST(KvxFileWriterTest, FinishWritesFramesStillQueuedAndCloseEndsTheFile)
{
    CorvaneTest::TempDir dir;
    for (const bool finish : {true, false}) {
        auto queue = std::make_shared<MediaSourceFrameQueue>();
        KvxFileWriter writer(queue);
        QSignalSpy finished(&writer, &FileWriterBase::writeFinished);
        const QString folder = QString::fromStdString(dir.file(finish ? "finish" : "close"));
        writer.setFileParam(folder, QStringLiteral("Export.kvx"), Unsigned());
        ASSERT_TRUE(writer.write(Video(1000, true)));
        ASSERT_TRUE(WaitFor([&] { return writer.status() == KvxFileWriter::WriteFrames; }));
        // Queued and the export ends at once.
        for (int i = 1; i <= 50; ++i)
            queue->push(Video(1000 + i * 40, false));
        finish ? writer.finish() : writer.close();
        ASSERT_TRUE(WaitFor([&] { return writer.status() == KvxFileWriter::Finished; }));
        EXPECT_EQ(finished.count(), 0);
        const QString name = QFileInfo(writer.lastFilePath()).fileName();
        if (finish) {
            EXPECT_TRUE(name.endsWith(QDateTime::fromMSecsSinceEpoch(3000).toLocalTime().toString("hhmmss") + ".kvx"))
                << name.toStdString();
        }
        EXPECT_TRUE(QFileInfo::exists(writer.lastFilePath()));
    }
}

TEST(KvxFileWriterTest, RefusedFramesAndFailedCreation)
{
    auto queue = std::make_shared<MediaSourceFrameQueue>();
    KvxFileWriter writer(queue);
    auto noCodec = Video(0, true);
    noCodec->videoCodec = 0;
    EXPECT_FALSE(writer.write(noCodec));
    EXPECT_EQ(queue->size(), 0u);
    QSignalSpy finished(&writer, &FileWriterBase::writeFinished);
    CorvaneTest::TempDir dir;
    writer.setFileParam(QString::fromStdString(dir.path()), QStringLiteral("Export.avi"), Unsigned());
    ASSERT_TRUE(writer.write(Video(0, true)));
    ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<FileWriterBase::ErrorCode>(), FileWriterBase::FileWriteFailed);
    EXPECT_EQ(writer.status(), KvxFileWriter::Finished);
    EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files).isEmpty());
}

TEST(KvxFileWriterTest, AWriterWithoutFramesWritesNothing)
{
    CorvaneTest::TempDir dir;
    {
        KvxFileWriter writer(std::make_shared<MediaSourceFrameQueue>());
        writer.setFileParam(QString::fromStdString(dir.file("none")), QStringLiteral("Export.kvx"), Unsigned());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(QDir(QString::fromStdString(dir.file("none"))).exists());
}

} // namespace
