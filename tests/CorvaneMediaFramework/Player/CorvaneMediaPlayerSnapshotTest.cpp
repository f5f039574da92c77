// Snapshots and local recordings asked of the player: which picture is
// saved, where and under which name, and what QML is told.

#include "Player/CorvaneMediaPlayer.h"

#include "../MediaControl/FakeMediaCoreLink.h"
#include "../Support/FakeHardware.h"
#include "../Support/MediaFixtures.h"
#include "SurfaceSpy.h"

#include "DecoderManager/DecoderManager.h"
#include "MediaControl/FFmpegMediaControl.h"
#include "Runnable/MediaThreadPool.h"

#include <TestSupport.h>

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>

namespace {
using namespace Corvane::Media;
using PlayerTest::SurfaceSpy;

bool waitFor(const std::function<bool()>& done, int seconds = 20)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

QStringList Pngs(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

// The largest difference of one colour channel between two pictures of one size.
int LargestDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// Keeps the process-wide link of the players for one test.
struct LinkScope
{
    explicit LinkScope(std::shared_ptr<IMediaCoreLink> link) { CorvaneMediaPlayer::setCoreLink(std::move(link)); }
    ~LinkScope() { CorvaneMediaPlayer::setCoreLink(nullptr); }
};

TEST(MediaPlayerSnapshot, AFileSnapshotHoldsTheLastPresentedPicture)
{
    LinkScope noCore(nullptr); // the stand-alone player: snapshots go beside the file
    MediaThreadPool::Initialize();
    CorvaneTest::TempDir dir;
    const std::string clip = dir.file("door.mp4");
    std::filesystem::copy_file(
        CorvaneMediaTest::Fixture("snapshot-clip.mp4", "-f lavfi -i testsrc=size=320x180:rate=25 -t 1 -c:v libx264 "
                                                       "-g 25 -pix_fmt yuv420p"),
        clip);
    auto decoders = std::make_unique<DecoderManager>(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}),
                                                     nullptr);
    SurfaceSpy spy;
    CorvaneMediaPlayer player;
    player.setControlFactory([&](MediaControlChoice::Kind kind, QObject* parent, bool isSequence) {
        FFmpegFrameSource::Services services;
        services.decoderManager = decoders.get();
        return kind == MediaControlChoice::Kind::FFmpegFile ? new FFmpegMediaControl(parent, isSequence, services)
                                                             : nullptr;
    });
    player.setVideoSurface(&spy);
    player.updateOutputParam(1.0, 320, 180);
    player.setLocalResourceType(QUrl::fromLocalFile(QString::fromStdString(clip)));
    player.open();
    // The file's last picture (its 25th, at 960 ms) shown: then the last
    // picture decoded is the one shown.
    ASSERT_TRUE(waitFor([&] { return player.position() >= 960; })) << player.position();
    const QImage shown = spy.frames.back().image();
    ASSERT_FALSE(shown.isNull());

    QSignalSpy saved(&player, &CorvaneMediaPlayer::imageSaved);
    player.saveSnapshot(QImage());
    ASSERT_TRUE(waitFor([&] { return saved.count() == 1; }));
    EXPECT_TRUE(saved.at(0).at(0).toBool());
    const QString folder = QString::fromStdString(dir.path());
    EXPECT_EQ(QDir(saved.at(0).at(1).toString()), QDir(folder));
    const QStringList files = Pngs(folder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(player.mediaName() + QLatin1Char('_'))) << files[0].toStdString();
    const QImage png(QDir(folder).filePath(files[0]));
    ASSERT_EQ(png.size(), shown.size());
    EXPECT_LE(LargestDifference(png, shown), 2);
    // testsrc's last second differs from its first: the newest picture was taken.
    EXPECT_GT(LargestDifference(png, spy.frames.front().image()), 64);
}

TEST(MediaPlayerSnapshot, WithoutASourceTheGrabbedPictureIsSavedUnderACleanName)
{
    CorvaneTest::TempDir dir;
    CorvaneTest::TempDir current;
    auto link = std::make_shared<MediaControlTest::FakeMediaCoreLink>();
    link->AddChannel("dev-1", 4, "..\\..\\x:/y?");
    Corvane::QLocalSettings settings(QString::fromStdString(dir.file("viewer.ini")));
    link->settings = &settings;
    LinkScope scope(link);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(current.path())));

    CorvaneMediaPlayer player;
    player.setCameraType(CorvaneMediaParam::LiveHigh, QString(), QStringLiteral("dev-1"), QStringLiteral("1"));
    QImage grabbed(64, 36, QImage::Format_RGB32);
    grabbed.fill(qRgb(10, 200, 30));
    QSignalSpy saved(&player, &CorvaneMediaPlayer::imageSaved);

    const struct {
        QString recordingPath;
        QString expectedFolder;
    } cases[] = {
        {QString::fromStdString(dir.path()), QString::fromStdString(dir.path())},
        {QString(), QString::fromStdString(current.path())}, // no folder set: the current one
    };
    for (const auto& c : cases) {
        settings.setLocalRecordingPath(c.recordingPath);
        saved.clear();
        player.saveSnapshot(grabbed);
        ASSERT_TRUE(waitFor([&] { return saved.count() == 1; })) << c.recordingPath.toStdString();
        EXPECT_TRUE(saved.at(0).at(0).toBool());
        EXPECT_EQ(QDir(saved.at(0).at(1).toString()), QDir(c.expectedFolder));
        const QStringList files = Pngs(c.expectedFolder);
        ASSERT_EQ(files.size(), 1) << c.expectedFolder.toStdString();
        // No source, no media name; the device's address, cleaned.
        EXPECT_TRUE(files[0].startsWith(QStringLiteral("(....xy)_"))) << files[0].toStdString();
        EXPECT_EQ(QImage(QDir(c.expectedFolder).filePath(files[0])).convertToFormat(QImage::Format_RGB32), grabbed);
    }
    QDir::setCurrent(previous);
}

// A camera control that records what it is asked to record.
class RecordingControl : public MediaControlBase
{
public:
    using MediaControlBase::MediaControlBase;
    FrameSourceBase* source() const override { return &m_source; }
    void open() override {}
    void close() override {}
    void setSpeed(float, qlonglong) override {}
    void seek(qlonglong) override {}
    void play(qlonglong) override {}
    void pause() override {}
    void step(bool, qlonglong) override {}
    bool setLocalRecording(bool start, QString folder, QString fileName, int minutes) override
    {
        asked.push_back({start, folder, fileName, minutes});
        return start;
    }
    struct Call
    {
        bool start;
        QString folder;
        QString fileName;
        int minutes;
    };
    std::vector<Call> asked;
    mutable FrameSourceBase m_source;
};

TEST(MediaPlayerSnapshot, LocalRecordingAsksTheControlOnceWithTheChosenFormat)
{
    CorvaneTest::TempDir dir;
    auto link = std::make_shared<MediaControlTest::FakeMediaCoreLink>();
    Corvane::QLocalSettings settings(QString::fromStdString(dir.file("viewer.ini")));
    settings.setLocalRecordingPath(QString::fromStdString(dir.path()));
    settings.setLocalRecordingTime(5);
    link->settings = &settings;
    LinkScope scope(link);

    const struct {
        int format;
        const char* fileName;
    } cases[] = {{0, "clip.mkv"}, {1, "clip.kvx"}, {2, "clip"}};
    for (const auto& c : cases) {
        settings.setLocalRecordingFormat(c.format);
        CorvaneMediaPlayer player;
        RecordingControl* control = nullptr;
        player.setControlFactory([&](MediaControlChoice::Kind, QObject* parent, bool) -> MediaControlBase* {
            return control = new RecordingControl(parent);
        });
        player.setCameraType(CorvaneMediaParam::LiveHigh, QString(), QStringLiteral("dev-1"), QStringLiteral("1"));
        player.open();
        ASSERT_NE(control, nullptr);
        QSignalSpy status(&player, &CorvaneMediaPlayer::localRecordingStatusChanged);
        QSignalSpy path(&player, &CorvaneMediaPlayer::localRecordingPathChanged);

        player.setLocalRecording(true, QStringLiteral("clip"));
        player.setLocalRecording(true, QStringLiteral("clip")); // already recording: nothing
        ASSERT_EQ(control->asked.size(), 1u) << c.format;
        EXPECT_EQ(control->asked[0].fileName, QString::fromUtf8(c.fileName));
        EXPECT_EQ(control->asked[0].folder, QString::fromStdString(dir.path()));
        EXPECT_EQ(control->asked[0].minutes, 5);
        EXPECT_TRUE(player.localRecordingStatus());
        EXPECT_EQ(player.localRecordingPath(), QString::fromStdString(dir.path()));
        EXPECT_EQ(status.count(), 1);
        EXPECT_EQ(path.count(), 1);

        // The control ended the recording on its own (its time was up).
        emit control->localRecordingTimeout();
        ASSERT_TRUE(waitFor([&] { return status.count() == 2; }));
        EXPECT_FALSE(player.localRecordingStatus());
        player.setLocalRecording(false, QStringLiteral("clip")); // not recording: nothing
        EXPECT_EQ(control->asked.size(), 1u);
    }
}

} // namespace
