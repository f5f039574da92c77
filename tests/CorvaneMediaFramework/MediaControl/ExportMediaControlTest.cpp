// The export control against a stand-in core: what it asks for, how the
// frames' times become progress, and that every way an export can end is
// reported once, with the writer's file finished or dropped accordingly.

#include "FakeMediaCoreLink.h"

#include <MediaControl/ExportMediaControl.h>
#include <MediaWriter/FileWriterBase.h>

#include <Events/DeviceStatusEvent.h>
#include <Events/MediaDisconnectedEvent.h>
#include <Media/AudioSourceFrame.h>
#include <Media/VideoSourceFrame.h>
#include <Requests/DeviceMediaRequests.h>
#include <StorageInfo/StorageInfo.h>
#include <TestSupport.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace MediaControlTest;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::ExportMediaControl;
using Corvane::Media::FileWriterBase;
using Corvane::Media::MediaControlBase;

namespace {

// The exported range is one minute long, so each 600 ms of frame time is one percent of progress.
constexpr std::int64_t kStart = 1700000000000;
constexpr std::int64_t kEnd = kStart + 60000;

// Builds a 64-byte picture with a time and a frame type, 1 for a key frame and 2 for one that
// depends on earlier pictures.
std::shared_ptr<Media::VideoSourceFrame> ExportVideo(std::int64_t time, bool key = true)
{
    const std::string payload(64, 'v');
    auto frame = std::make_shared<Media::VideoSourceFrame>(reinterpret_cast<const std::uint8_t*>(payload.data()),
                                                           payload.size());
    frame->timestampMsec = time;
    frame->frameType = key ? 1 : 2;
    frame->videoCodec = 2;
    return frame;
}

class ExportControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_link = std::make_shared<FakeMediaCoreLink>();
        m_link->AddChannel("dev-1");
    }

    // Returns a control that is ready but not opened. The device is set before the writer because
    // the file is named after it: exportFileName() already has the device's name when this
    // returns.
    std::unique_ptr<ExportMediaControl> Make(const QString& fileName = QStringLiteral("clip.kvx"),
                                             int streamType = CorvaneMediaParam::BackupHigh)
    {
        auto control = std::make_unique<ExportMediaControl>(nullptr, m_link);
        // Without frames for 150 ms the export ends as a Timeout. The 400 ms waits in the tests
        // are chosen to outlast this.
        control->setReceiveTimeoutMsec(150);
        // Reports 100000 MB free whatever the real disk has, so a lack of space cannot end a test
        // that is about something else.
        control->setFreeSpaceQuery([](const QString&) { return std::int64_t{100000}; });
        control->setExportParam(static_cast<CorvaneMediaParam::StreamType>(streamType), QStringLiteral("dev-1"),
                                QStringLiteral("1"), 2, kStart, kEnd);
        control->initializeFileWriter(QString::fromStdString(m_dir.path()), fileName, false, QString(), false);
        return control;
    }
    // Uses the newest open, so a test with several controls in turn feeds the current one. The
    // ASSERT leaves only this function, not the test that called it.
    void Feed(const std::shared_ptr<Media::MediaSourceFrameBase>& frame) const
    {
        const auto opens = m_link->Sent<DeviceMediaOpenRequest>("DeviceMediaOpen");
        ASSERT_FALSE(opens.empty());
        opens.back()->mediaRequestInfo.mediaStreamHandler(frame);
    }
    // Turns the recorded signals into a plain list, so that one comparison checks both which codes
    // were reported and that there was exactly one.
    static std::vector<int> Codes(const QSignalSpy& spy)
    {
        std::vector<int> codes;
        for (const auto& call : spy)
            codes.push_back(call.at(0).value<FileWriterBase::ErrorCode>());
        return codes;
    }
    QStringList Files() const { return QDir(QString::fromStdString(m_dir.path())).entryList(QDir::Files); }

    CorvaneTest::TempDir m_dir;
    std::shared_ptr<FakeMediaCoreLink> m_link;
};

} // namespace

// Checks the arithmetic and its edges. 30000 of 60000 gives 50; times at or before the start give
// 1, not 0 or a negative number; times past the end stay at 100. A range of no length counts as
// complete, which also avoids dividing by zero.
TEST(ExportMediaControlProgress, FrameTimesBecomePercentOfTheRange)
{
    struct Case
    {
        std::int64_t start, end, frame;
        int percent;
    } cases[] = {
        {0, 60000, 30000, 50}, {0, 60000, -5000, 1}, {0, 60000, 0, 1},
        {0, 60000, 61000, 100}, {0, 60000, 60000, 100}, {5000, 5000, 5000, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportMediaControl::ProgressOf(c.start, c.end, c.frame), c.percent) << c.frame;
}

TEST_F(ExportControlTest, OpensTheBackupStreamOfTheRangeAndNamesTheFileAfterTheDevice)
{
    auto live = Make(QStringLiteral("clip.kvx"), CorvaneMediaParam::LiveAuto);
    QSignalSpy liveResults(live.get(), &MediaControlBase::openResult);
    live->open();
    // Not waited for: a stream that is no backup stream is turned down inside open(), and nothing
    // goes to the core.
    ASSERT_EQ(liveResults.count(), 1);
    EXPECT_EQ(liveResults.at(0).at(0).value<MediaControlBase::Error>(), MediaControlBase::StreamTypeError);
    EXPECT_TRUE(m_link->Sent<DeviceMediaOpenRequest>("DeviceMediaOpen").empty());

    // Set before the controls are made, since the name goes into the file name during setup. The
    // path parts must disappear, leaving clip(x).kvx.
    m_link->devices["dev-1"].name = "../x";
    for (const auto& [type, expected] : {std::pair{CorvaneMediaParam::BackupHigh, Corvane::Device::MediaStreamType::BackupHigh},
                                         std::pair{CorvaneMediaParam::BackupLow, Corvane::Device::MediaStreamType::BackupLow}}) {
        auto control = Make(QStringLiteral("clip.kvx"), type);
        EXPECT_EQ(control->exportFileName(), QStringLiteral("clip(x).kvx"));
        QSignalSpy results(control.get(), &MediaControlBase::openResult);
        control->open();
        ASSERT_TRUE(WaitFor([&] { return results.count() == 1; }));
        EXPECT_EQ(results.at(0).at(0).value<MediaControlBase::Error>(), MediaControlBase::NoError);
        const auto open = m_link->Sent<DeviceMediaOpenRequest>("DeviceMediaOpen").back();
        EXPECT_EQ(open->deviceID, "dev-1");
        EXPECT_EQ(open->channelID, "1");
        EXPECT_EQ(open->mediaID, control->mediaId().toStdString());
        EXPECT_EQ(open->mediaRequestInfo.streamType, static_cast<int>(expected));
        EXPECT_EQ(open->mediaRequestInfo.startTime, kStart);
        // The request runs ten seconds past the wanted end, so frames at or after kEnd can arrive
        // and show that the range is complete.
        EXPECT_EQ(open->mediaRequestInfo.endTime, kEnd + 10000);
        EXPECT_EQ(open->mediaRequestInfo.overlappedId, 2);
    }
}

TEST_F(ExportControlTest, UnusableFileNamesFailTheSetupAndOpenNothing)
{
    // No extension, an empty one, an unsupported one, and a name with nothing usable left before
    // the extension.
    for (const QString& name : {QStringLiteral("clip"), QStringLiteral("clip."), QStringLiteral("clip.avi"),
                                QStringLiteral("/../.kvx")}) {
        auto control = Make(name);
        QSignalSpy finished(control.get(), &ExportMediaControl::writeFinished);
        control->open();
        // The failed setup is reported through writeFinished after open(), the same way as other
        // ends, so a caller needs only that one signal.
        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; })) << name.toStdString();
        EXPECT_EQ(Codes(finished), std::vector<int>{FileWriterBase::SetupFailed});
    }
    EXPECT_TRUE(m_link->Sent<DeviceMediaOpenRequest>("DeviceMediaOpen").empty());
}

TEST_F(ExportControlTest, ReachingTheEndWritesTheQueuedFramesAndReportsOnce)
{
    auto control = Make();
    QSignalSpy finished(control.get(), &ExportMediaControl::writeFinished);
    QSignalSpy progress(control.get(), &ExportMediaControl::progressChanged);
    control->open();
    // Feeds 63 seconds' worth of pictures and sound, two seconds more than the range needs, with a
    // key frame every five seconds. The extra frames must neither push progress above 100 nor
    // cause a second report.
    for (std::int64_t t = kStart; t <= kEnd + 2000; t += 1000) {
        Feed(ExportVideo(t, (t - kStart) % 5000 == 0));
        auto audio = std::make_shared<Media::AudioSourceFrame>(reinterpret_cast<const std::uint8_t*>("aaaa"), 4);
        audio->timestampMsec = t;
        audio->audioCodec = 1;
        Feed(audio);
    }
    // The device's end and the silence after it come too; the first end holds.
    m_link->Deliver([&] {
        auto event = std::make_shared<Corvane::Device::MediaDisconnectedEvent>();
        event->deviceID = "dev-1";
        event->channelID = "1";
        event->mediaID = control->mediaId().toStdString();
        return event;
    }());
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    // Longer than the 150 ms receive timeout, so a Timeout reported after the successful end would
    // be seen.
    QTest::qWait(400);
    EXPECT_EQ(Codes(finished), std::vector<int>{FileWriterBase::NoError});
    EXPECT_EQ(control->progress(), 100);
    EXPECT_EQ(progress.last().at(0).toInt(), 100);
    // Each value must be greater than the one before: progress neither goes back nor is signalled
    // again unchanged.
    for (int i = 1; i < progress.count(); ++i)
        EXPECT_LT(progress.at(i - 1).at(0).toInt(), progress.at(i).at(0).toInt());
    EXPECT_EQ(m_link->Sent<DeviceMediaCloseRequest>("DeviceMediaClose").size(), 1u);
    const QStringList files = Files();
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    // Only the beginning is compared, because the name continues after the underscore with a part
    // this test does not fix.
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("clip(Lobby)_"))) << files[0].toStdString();
}

TEST_F(ExportControlTest, EveryOtherEndIsReportedOnceAsItsFailure)
{
    // Four ways to end early, each of which must give its own code. After the first report the
    // test waits on, because the silence that follows would otherwise be a second reason to
    // report.
    enum Way { Silence, NoSpace, DeviceGone, WriterFails };
    const struct Case
    {
        Way way;
        int code;
    } cases[] = {
        {Silence, FileWriterBase::Timeout},
        {NoSpace, FileWriterBase::DiskFull},
        {DeviceGone, FileWriterBase::Disconnected},
        {WriterFails, FileWriterBase::FileWriteFailed},
    };
    for (const Case& c : cases) {
        auto control = Make();
        // Replaces the generous answer from Make before open(); 49 MB is too little to go on
        // writing.
        if (c.way == NoSpace)
            control->setFreeSpaceQuery([](const QString&) { return std::int64_t{49}; });
        if (c.way == WriterFails) { // the "folder" is a file: it cannot hold one
            CorvaneTest::WriteFile(m_dir.file("plain"), "x");
            control->initializeFileWriter(QString::fromStdString(m_dir.file("plain")), QStringLiteral("clip.kvx"),
                                          false, QString(), false);
        }
        QSignalSpy finished(control.get(), &ExportMediaControl::writeFinished);
        control->open();
        // The silent case gets no frame at all, so only the receive timeout can end it. The others
        // get five pictures, which leaves the range unfinished at four of its sixty seconds.
        if (c.way != Silence)
            for (int i = 0; i < 5; ++i)
                Feed(ExportVideo(kStart + i * 1000));
        if (c.way == DeviceGone) {
            auto event = std::make_shared<Corvane::Device::DeviceStatusEvent>();
            event->deviceID = "dev-1";
            // A status of the whole device, not of this session: no mediaID is given, and the
            // export must still end as Disconnected.
            event->deviceStatus.status = 2;
            m_link->Deliver(event);
        }
        // Accepts more than one report, so that a double one fails in the comparison below, where
        // the codes are shown, and not as a wait that ran out.
        ASSERT_TRUE(WaitFor([&] { return finished.count() >= 1; })) << c.way;
        QTest::qWait(400); // the silence period passes too
        EXPECT_EQ(Codes(finished), std::vector<int>{c.code}) << c.way;
    }
}

TEST_F(ExportControlTest, AnUnmadeSignatureFailsTheExportButKeepsTheFile)
{
    const std::string pfx = m_dir.file("broken.pfx");
    CorvaneTest::WriteFile(pfx, "not a certificate");
    auto control = std::make_unique<ExportMediaControl>(nullptr, m_link);
    control->setFreeSpaceQuery([](const QString&) { return std::int64_t{100000}; });
    control->setExportParam(CorvaneMediaParam::BackupLow, QStringLiteral("dev-1"), QStringLiteral("1"), -1, kStart,
                            kStart + 2000);
    control->setSigningCertificate(QString::fromStdString(pfx), QStringLiteral("secret"));
    // A folder of its own keeps broken.pfx out of the listing at the end, which must show the
    // exported file alone.
    QDir().mkpath(QString::fromStdString(m_dir.file("out")));
    control->initializeFileWriter(QString::fromStdString(m_dir.file("out")), QStringLiteral("clip.kvx"), false,
                                  QString(), true);
    QSignalSpy finished(control.get(), &ExportMediaControl::writeFinished);
    control->open();
    // Five pictures, 500 ms apart, the last exactly at the end of the range. The recording itself
    // is therefore complete and only the signature can fail.
    for (std::int64_t t = kStart; t <= kStart + 2000; t += 500)
        Feed(ExportVideo(t));
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(Codes(finished), std::vector<int>{FileWriterBase::FileWriteFailed});
    // The export counts as failed, yet the finished recording must still be there: a missing
    // signature does not make the pictures worthless.
    EXPECT_EQ(QDir(QString::fromStdString(m_dir.file("out"))).entryList(QDir::Files).size(), 1);
}

// A real full disk: a 60 MiB tmpfs in a mount namespace of this test's own
// (the test runs itself again inside one). Pictures of 1 MiB fill it; the
// export ends DiskFull once, before the disk is full, and nothing more.
TEST_F(ExportControlTest, AFillingDiskEndsTheExportOnceAsDiskFull)
{
    const char* self = "ExportControlTest.AFillingDiskEndsTheExportOnceAsDiskFull";
    // The variable tells the two runs apart. The outer run only starts the inner one and judges
    // its output; the inner run, inside the namespace, goes on to the real test.
    if (qgetenv("CORVANE_IN_MOUNT_NAMESPACE").isEmpty()) {
        const std::string program = QCoreApplication::applicationFilePath().toStdString();
        // Tries a plain mount namespace first, which needs the right to mount, and then one inside
        // a user namespace that maps the caller to root. If neither works, the test is skipped.
        const std::string how = CorvaneTest::RunCommand("unshare -m true 2>/dev/null") == 0    ? "-m"
                                : CorvaneTest::RunCommand("unshare -rm true 2>/dev/null") == 0 ? "-rm"
                                                                                                : "";
        if (how.empty())
            GTEST_SKIP() << "no mount namespace can be made here";
        std::string output;
        const int code = CorvaneTest::RunCommand("CORVANE_IN_MOUNT_NAMESPACE=1 timeout -k 5 120 unshare " + how +
                                                     " '" + program + "' --gtest_filter=" + self,
                                                 &output, true);
        EXPECT_EQ(code, 0) << output;
        // An exit code of 0 is not enough, because a run that skipped the test or matched none
        // also returns 0. The OK line proves that it ran.
        EXPECT_NE(output.find(std::string("[       OK ] ") + self), std::string::npos) << output;
        return;
    }
    const std::string disk = m_dir.file("disk");
    QDir().mkpath(QString::fromStdString(disk));
    // Making the mounts private keeps the tmpfs from spreading to the host. Its own failure is
    // ignored; the result checked is that of the tmpfs mount.
    ASSERT_EQ(CorvaneTest::RunCommand("mount --make-rprivate / 2>/dev/null; mount -t tmpfs -o size=60m tmpfs '" +
                                      disk + "'"),
              0);
    const QString folder = QString::fromStdString(disk);
    auto control = std::make_unique<ExportMediaControl>(nullptr, m_link);
    // Ten minutes, so that a slow write cannot end the export as a Timeout. No free space query is
    // set here, so the control sees the real space of the small disk.
    control->setReceiveTimeoutMsec(600000);
    control->setExportParam(CorvaneMediaParam::BackupHigh, QStringLiteral("dev-1"), QStringLiteral("1"), -1, kStart,
                            kEnd);
    control->initializeFileWriter(folder, QStringLiteral("clip.kvx"), false, QString(), false);
    QSignalSpy finished(control.get(), &ExportMediaControl::writeFinished);
    control->open();
    const std::string picture(1 << 20, 'p');
    // Seventy pictures of 1 MiB would not fit on 60 MiB, so the export has to stop by itself. They
    // are 100 ms apart and cover under seven seconds, so the end of the range cannot be what stops
    // it.
    for (int i = 0; i < 70 && finished.count() == 0; ++i) {
        const std::int64_t before = Corvane::StorageInfo::GetMbytesAvailable(folder);
        auto frame = std::make_shared<Media::VideoSourceFrame>(reinterpret_cast<const std::uint8_t*>(picture.data()),
                                                               picture.size());
        frame->timestampMsec = kStart + i * 100;
        frame->frameType = i == 0 ? 1 : 2;
        frame->videoCodec = 2;
        Feed(frame);
        // Each picture is on the disk before the next comes.
        WaitFor([&] { return finished.count() > 0 || Corvane::StorageInfo::GetMbytesAvailable(folder) < before; });
    }
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    QTest::qWait(300);
    EXPECT_EQ(Codes(finished), std::vector<int>{FileWriterBase::DiskFull});
    // At least 40 MB must remain, so the export has to stop while about two thirds of the disk is
    // still free, not at the first failed write.
    EXPECT_GE(Corvane::StorageInfo::GetMbytesAvailable(folder), 40);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    // The control goes first, so that no open file of its writer keeps the disk busy when it is
    // unmounted.
    control.reset();
    CorvaneTest::RunCommand("umount '" + disk + "'");
}
