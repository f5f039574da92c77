#include "../Support/MediaFixtures.h"

#include "Media/MediaSourceFrameQueue.h"
#include "Media/VideoSourceFrame.h"
#include "MediaWriter/FFmpegFileWriter.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace Corvane::Media;

TEST(FFmpegFileWriterTest, FinishWritesEveryQueuedPictureIntoOneMatroskaFile)
{
    const std::string video = CorvaneMediaTest::Fixture(
        "export-writer.h264", "-f lavfi -i testsrc=size=320x240:rate=30 -t 2 -c:v libx264 -preset ultrafast -g 30 "
                              "-bf 0 -f h264");
    auto pictures = CorvaneMediaTest::VideoPackets(video);
    ASSERT_EQ(pictures.size(), 60u);
    CorvaneTest::TempDir dir;
    auto queue = std::make_shared<MediaSourceFrameQueue>();
    FFmpegFileWriter writer(queue);
    QSignalSpy finished(&writer, &FileWriterBase::writeFinished);
    writer.setFilePath(QString::fromStdString(dir.file("out")), QStringLiteral("Export.mkv"));
    int64_t index = 0;
    for (const auto& picture : pictures) {
        picture->timestampMsec = 1709640125000 + index++ * 100 / 3;
        ASSERT_TRUE(writer.write(picture));
    }
    writer.finish();
    for (int i = 0; i < 2000 && !writer.closed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(writer.closed());
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    std::string probe;
    ASSERT_EQ(CorvaneTest::RunCommand("ffprobe -v error -count_packets -show_entries stream=codec_name,nb_read_packets "
                                      "-of csv=p=0 '" + writer.lastFilePath().toStdString() + "'",
                                      &probe),
              0);
    EXPECT_NE(probe.find("h264,60"), std::string::npos) << probe;
}

} // namespace
