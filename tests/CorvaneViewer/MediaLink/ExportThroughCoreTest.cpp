// Exports through the real core: the export job list, the viewer's link and
// the core open a recorder's backup stream, which the scripted RTSP peer
// serves from an ffmpeg-made H.264 clip with mu-law sound, every packet
// stamped with its absolute time, up to the end of the asked range. Two
// minutes go to Matroska and to .kvx; ffprobe checks the Matroska file.

#include "../../QCoreServiceManager/FakeCoreService.h" // WaitFor

#include <Export/ExportMediaItem.h>
#include <Export/ExportParam.h>
#include <Export/FileWriteManager.h>
#include <MediaControl/ExportMediaControl.h>

#include <ViewerCoreRig.h>
#include <TestSupport.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace BridgeTest;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::ExportMediaControl;
using Corvane::Media::ExportMediaItem;
using Corvane::Media::ExportParam;
using Corvane::Media::FileWriteManager;
using CorvaneTest::ViewerCoreRig;

namespace {

// 2023-11-14 22:13:20 UTC, a whole second as the RTSP range carries it.
constexpr std::int64_t kStartMs = 1700000000000;
constexpr std::int64_t kLengthMs = 120000;
constexpr int kFps = 30;

class ExportThroughCoreTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_clip = std::make_unique<CorvaneTest::TempDir>();
        const std::string video = s_clip->file("clip.h264");
        const std::string audio = s_clip->file("clip.ul");
        // Ten seconds, looped by the peer: a key frame a second, so each
        // loop starts on one.
        const bool made =
            CorvaneTest::RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=30 -t 10 "
                                    "-pix_fmt yuv420p -c:v libx264 -preset veryfast -profile:v high -g 30 -bf 0 "
                                    "-f h264 " + video) == 0
            && CorvaneTest::RunCommand("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=8000 "
                                       "-t 10 -ac 1 -f mulaw " + audio) == 0;
        ViewerCoreRig::Options options;
        options.rtspPeer = ViewerCoreRig::Options::RtspPeer::RtspEmulator;
        options.rtspEmulatorArgs = {"--backup-video", video, "--backup-audio", audio, "--backup-speed", "24"};
        s_rig = std::make_unique<ViewerCoreRig>(options);
        if (!made)
            s_error = "ffmpeg could not make the clip";
        else if (!s_rig->start())
            s_error = s_rig->error() + "\n" + s_rig->logs();
    }
    static void TearDownTestSuite()
    {
        s_rig.reset();
        s_clip.reset();
    }
    void SetUp() override
    {
        if (!s_error.empty())
            GTEST_SKIP() << s_error;
    }

    // Runs one export of the two minutes into a fresh folder; the files it made.
    QStringList Export(const QString& fileName, bool* failed)
    {
        FileWriteManager manager;
        manager.setCoreLink(s_rig->link());
        manager.setPlayerSourceFolder(QString::fromStdString(m_out.path()));
        manager.setItemSetup([](ExportMediaItem& item) {
            item.setControlSetup([](ExportMediaControl& control) { control.setReceiveTimeoutMsec(20000); });
        });
        bool ended = false;
        QObject::connect(&manager, &FileWriteManager::exportMediaItemAdded, [&](ExportMediaItem* item) {
            QObject::connect(item, &ExportMediaItem::endExport, [&](ExportMediaItem*, bool isFailed) {
                ended = true;
                *failed = isFailed;
            });
        });
        ExportParam param;
        param.deviceId = QString::fromStdString(s_rig->deviceId());
        param.channelId = QString::fromStdString(ViewerCoreRig::channelId(1));
        param.startTime = kStartMs;
        param.endTime = kStartMs + kLengthMs;
        param.fileDir = QString::fromStdString(m_out.path());
        param.fileName = fileName;
        param.streamType = CorvaneMediaParam::BackupHigh;
        manager.startExport(param);
        EXPECT_TRUE(WaitFor([&] { return ended; }, std::chrono::seconds(90))) << s_rig->rtspLog();
        return QDir(param.fileDir).entryList({QStringLiteral("*.mkv"), QStringLiteral("*.kvx")}, QDir::Files);
    }

    static std::string Probe(const std::string& arguments, const std::string& file)
    {
        std::string out;
        CorvaneTest::RunCommand("ffprobe -v error " + arguments + " '" + file + "'", &out);
        return out;
    }

    static std::unique_ptr<CorvaneTest::TempDir> s_clip;
    static std::unique_ptr<ViewerCoreRig> s_rig;
    static std::string s_error;
    CorvaneTest::TempDir m_out;
};

std::unique_ptr<CorvaneTest::TempDir> ExportThroughCoreTest::s_clip;
std::unique_ptr<ViewerCoreRig> ExportThroughCoreTest::s_rig;
std::string ExportThroughCoreTest::s_error;

QString LocalText(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// H.264 and G.711 in one file named by its times, every picture of the two
// minutes in it (the range end included), and a SubRip text a second that
// reads the date-time of the picture it stands beside.
TEST_F(ExportThroughCoreTest, TwoMinutesToMatroska)
{
    bool failed = true;
    const QStringList files = Export(QStringLiteral("Backup.mkv"), &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString() << s_rig->logs();
    const QString name = files.first();
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(kStartMs).toLocalTime();
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(kStartMs + kLengthMs).toLocalTime();
    EXPECT_TRUE(name.startsWith(QStringLiteral("Backup")));
    EXPECT_TRUE(name.endsWith(QStringLiteral("_") + start.toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral("_")
                              + end.toString(QStringLiteral("hhmmss")) + QStringLiteral(".mkv")))
        << name.toStdString();
    const std::string file = m_out.file(name.toStdString());

    EXPECT_EQ(Probe("-show_entries stream=codec_type,codec_name -of csv=p=0", file),
              "h264,video\npcm_mulaw,audio\nsubrip,subtitle\n");
    const std::string frames = Probe("-count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0",
                                     file);
    EXPECT_EQ(std::stoi(frames.empty() ? "0" : frames), kLengthMs * kFps / 1000 + 1) << s_rig->rtspLog();

    std::string srt;
    CorvaneTest::RunCommand("ffmpeg -v error -i '" + file + "' -map 0:s:0 -f srt -", &srt);
    const std::regex cue(R"((\d\d):(\d\d):(\d\d),(\d\d\d) --> [^\n]*\n([^\n]*)\n)");
    int cues = 0;
    for (auto it = std::sregex_iterator(srt.begin(), srt.end(), cue); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        const std::int64_t at = ((std::stoll(m[1]) * 60 + std::stoll(m[2])) * 60 + std::stoll(m[3])) * 1000
            + std::stoll(m[4]);
        EXPECT_EQ(QString::fromStdString(m[5]), LocalText(kStartMs + at)) << "cue at " << at << " ms";
        ++cues;
    }
    EXPECT_EQ(cues, kLengthMs / 1000 + 1) << srt.substr(0, 400);
}

// The same range into the signed container: one file named by its times.
TEST_F(ExportThroughCoreTest, TwoMinutesToKvx)
{
    bool failed = true;
    const QStringList files = Export(QStringLiteral("Backup.kvx"), &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(kStartMs).toLocalTime();
    EXPECT_TRUE(files.first().contains(start.toString(QStringLiteral("yyyyMMdd_hhmmss"))));
    // Two minutes of 640x360 H.264 at least: not an empty shell.
    EXPECT_GT(QFileInfo(QString::fromStdString(m_out.file(files.first().toStdString()))).size(), 500 * 1024);
}
