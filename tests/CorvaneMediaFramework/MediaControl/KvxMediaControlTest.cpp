// A protected export of real H.264 pictures through the export file control:
// the password is asked for, then the pictures are decoded and shown.

#include "MediaControl/KvxMediaControl.h"

#include "../MediaSource/SourceTestSupport.h"
#include "../Support/FakeHardware.h"
#include "../Support/MediaFixtures.h"
#include "TestSupport.h"

#include "CorvaneMediaParam.h"
#include "DecoderManager/DecoderManager.h"
#include "MediaWriter/KvxFileOutContext.h"
#include "MediaWriter/KvxFileParam.h"
#include "Runnable/MediaThreadPool.h"

#include <QCoreApplication>
#include <QVideoFrame>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {
using namespace Corvane::Media;
using SourceTest::ManualMediaClock;

// Nanoseconds in a millisecond: the manual clock counts in nanoseconds, while picture times are in
// milliseconds.
constexpr int64_t kMs = 1000000;
// Time of the first picture in milliseconds. Being far from zero, it shows below that the control
// reports the stored times and not an offset into the file.
constexpr int64_t kT0 = 1709640125000;

TEST(KvxMediaControl, AProtectedExportIsShownAfterItsPassword)
{
    const std::string video = CorvaneMediaTest::Fixture(
        "kvx-control.h264", "-f lavfi -i testsrc=size=320x240:rate=25 -t 2 -c:v libx264 -preset ultrafast -g 25 "
                            "-bf 0 -f h264");
    auto pictures = CorvaneMediaTest::VideoPackets(video);
    // 25 pictures a second for 2 s.
    ASSERT_EQ(pictures.size(), 50u);
    CorvaneTest::TempDir dir;
    KvxFileParam param;
    param.useDigitalSignature = false;
    param.usePassword = true;
    param.password = QStringLiteral("s3cret");
    KvxFileOutContext context;
    context.setFileParam(QString::fromStdString(dir.file("out")), QStringLiteral("Export.kvx"), param);
    ASSERT_TRUE(context.InitializeFile());
    for (size_t i = 0; i < pictures.size(); ++i) {
        // The fixture's own times are replaced by a 40 ms grid from kT0, so picture 49 lies at kT0
        // + 1960.
        pictures[i]->timestampMsec = kT0 + static_cast<int64_t>(i) * 40;
        ASSERT_TRUE(context.WriteFrame(pictures[i]));
    }
    // The export is closed before the control below opens the same file for reading.
    context.CloseFile();

    MediaThreadPool::Initialize();
    auto clock = std::make_shared<ManualMediaClock>(2);
    DecoderManager manager(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}), nullptr);
    FFmpegFrameSource::Services services;
    services.clock = clock;
    // The services hold a plain pointer, so the manager is declared ahead of the control and
    // outlives it.
    services.decoderManager = &manager;
    KvxMediaControl control(nullptr, services);
    std::mutex mutex;
    std::vector<qint64> shown;
    // A direct connection runs the handler on whichever thread emits the picture, hence the mutex
    // around the list.
    QObject::connect(
        control.source(), &FrameSourceBase::newVideoFrame, control.source(),
        [&](const QVideoFrame&, qlonglong timeMsec, bool) {
            std::lock_guard<std::mutex> lock(mutex);
            shown.push_back(timeMsec);
        },
        Qt::DirectConnection);
    std::vector<MediaControlBase::Error> results;
    // The receiver lives on the test's thread, so a result emitted from another thread is queued
    // and arrives only while waitForResults processes events. That is why this list needs no lock.
    QObject::connect(&control, &MediaControlBase::openResult, &control,
                     [&](MediaControlBase::Error error) { results.push_back(error); });
    ASSERT_TRUE(clock->waitSettled());
    // Waits in real time, since the answers come through the event loop. The count is a running
    // total: 1 for the password request, 2 once the password has been checked.
    const auto waitForResults = [&](size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (results.size() < count && std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return results.size() >= count;
    };

    CorvaneMediaParam mediaParam;
    mediaParam.setSourceType(CorvaneMediaParam::LocalResource);
    // The path is taken from the writer, which knows the name it really gave the file.
    mediaParam.setLocalResource(QUrl::fromLocalFile(context.lastFilePath()));
    control.setMediaParam(&mediaParam);
    control.updateOutputParam(1.0, 320, 240);
    control.open();
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(results[0], MediaControlBase::PasswordRequired);
    EXPECT_EQ(control.source()->status(), FrameSourceBase::Failed_PasswordRequired);
    // Half a second of simulated time would be room for about twelve pictures, yet none may appear
    // before the password.
    ASSERT_TRUE(clock->advanceBy(500 * kMs));
    EXPECT_TRUE(shown.empty());

    // The password continues the open already begun; open() is not called a second time.
    control.checkPassword(QStringLiteral("s3cret"));
    ASSERT_TRUE(waitForResults(2));
    EXPECT_EQ(results[1], MediaControlBase::NoError);
    EXPECT_TRUE(control.source()->supportTimeline());
    // One unbroken stretch, running from the first picture's time to the last one's, kT0 + 1960,
    // without adding the last picture's own 40 ms.
    EXPECT_EQ(control.getTimeline(), (QMap<qint64, qint64>{{kT0, kT0 + 49 * 40}}));
    ASSERT_TRUE(clock->advanceBy(1000 * kMs));
    std::lock_guard<std::mutex> lock(mutex);
    // 1000 ms at 40 ms a picture is about 25; asking for 20 leaves some room for the start.
    ASSERT_GE(shown.size(), 20u);
    EXPECT_EQ(shown.front(), kT0);
    EXPECT_EQ(control.source()->videoSize(), QSize(320, 240));
}

} // namespace
