// Exports through the real core: the export job list, the viewer's link and
// the core open a recorder's backup stream, which the scripted RTSP peer
// serves from an ffmpeg-made H.264 clip with mu-law sound, every packet
// stamped with its absolute time, up to the end of the asked range. Two
// minutes go to Matroska and to a signed, protected .kvx; ffprobe checks the
// Matroska files, the openssl tool and our verifier the .kvx. An hour later
// the recorder's camera changed its picture size mid-range.

#include "FakeCoreService.h" // WaitFor

#include <Export/ExportMediaItem.h>
#include <Export/ExportParam.h>
#include <Export/FileWriteManager.h>
#include <MediaControl/ExportMediaControl.h>
#include <SignatureVerifier/KvxLayout.h>
#include <SignatureVerifier/SignatureVerifier.h>
#include <SignatureVerifier/SigningCertificate.h>

#include <ViewerCoreRig.h>
#include <TestSupport.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

using namespace BridgeTest;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::ExportMediaControl;
using Corvane::Media::ExportMediaItem;
using Corvane::Media::ExportParam;
using Corvane::Media::FileWriteManager;
using Corvane::SignatureVerifier;
using Corvane::SigningCertificate;
using CorvaneTest::ViewerCoreRig;

namespace {

// 2023-11-14 22:13:20 UTC, a whole second as the RTSP range carries it.
constexpr std::int64_t kStartMs = 1700000000000;
constexpr std::int64_t kLengthMs = 120000;
constexpr int kFps = 30;
// An hour later the camera went from 640x360 to 320x180, a minute into the
// two minutes exported from there.
constexpr std::int64_t kResizedStartMs = kStartMs + 3600000;
constexpr std::int64_t kResizeMs = kResizedStartMs + 60000;

// One export job of the suite.
struct Job
{
    QString fileName;
    std::int64_t startMs = kStartMs;
    std::int64_t lengthMs = kLengthMs;
    QString password;         // empty: not protected
    bool signature = false;
    QString pfxPath;          // the signing certificate, with signature
    QString pfxPassword;
};

// The sections of a .kvx, read back independently of the writer:
// id -> [start, end).
struct KvxSections
{
    QByteArray bytes;
    std::map<std::int32_t, std::pair<std::int64_t, std::int64_t>> sections;
    std::int32_t I32(std::int64_t at) const { return qFromBigEndian<qint32>(bytes.constData() + at); }
    std::int64_t I64(std::int64_t at) const { return qFromBigEndian<qint64>(bytes.constData() + at); }
};

KvxSections ReadKvx(const std::string& path)
{
    KvxSections kvx;
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    kvx.bytes = file.readAll();
    const std::int32_t count = kvx.bytes.size() >= Corvane::Kvx::IndexSize ? kvx.I32(0) : 0;
    for (std::int32_t i = 0; i < count && i < Corvane::Kvx::MaxIndexEntries; ++i) {
        const std::int64_t entry = 4 + Corvane::Kvx::IndexEntrySize * i;
        kvx.sections[kvx.I32(entry)] = {kvx.I64(entry + 4), kvx.I64(entry + 12)};
    }
    return kvx;
}

class ExportThroughCoreTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_clip = std::make_unique<CorvaneTest::TempDir>();
        const std::string video = s_clip->file("clip.h264");
        const std::string audio = s_clip->file("clip.ul");
        const std::string smaller = s_clip->file("smaller.h264");
        // Ten seconds, looped by the peer: a key frame a second, so each
        // loop starts on one.
        const bool made =
            CorvaneTest::RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=30 -t 10 "
                                    "-pix_fmt yuv420p -c:v libx264 -preset veryfast -profile:v high -g 30 -bf 0 "
                                    "-f h264 " + video) == 0
            && CorvaneTest::RunCommand("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=8000 "
                                       "-t 10 -ac 1 -f mulaw " + audio) == 0
            && CorvaneTest::RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=30 -t 10 "
                                       "-pix_fmt yuv420p -c:v libx264 -preset veryfast -profile:v high -g 30 -bf 0 "
                                       "-f h264 " + smaller) == 0;
        ViewerCoreRig::Options options;
        options.rtspPeer = ViewerCoreRig::Options::RtspPeer::RtspEmulator;
        options.rtspEmulatorArgs = {"--backup-video", video, "--backup-audio", audio, "--backup-speed", "24",
                                    "--backup-video-after", smaller, "--backup-switch-at", std::to_string(kResizeMs)};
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

    // Runs one export job into the test's folder; the files there after it.
    QStringList Export(const Job& job, bool* failed)
    {
        FileWriteManager manager;
        manager.setCoreLink(s_rig->link());
        manager.setPlayerSourceFolder(QString::fromStdString(m_out.path()));
        manager.setItemSetup([job](ExportMediaItem& item) {
            item.setControlSetup([job](ExportMediaControl& control) {
                control.setReceiveTimeoutMsec(20000);
                control.setSigningCertificate(job.pfxPath, job.pfxPassword);
            });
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
        param.startTime = job.startMs;
        param.endTime = job.startMs + job.lengthMs;
        param.fileDir = QString::fromStdString(m_out.path());
        param.fileName = job.fileName;
        param.streamType = CorvaneMediaParam::BackupHigh;
        param.usePassword = !job.password.isEmpty();
        param.password = job.password;
        param.useDigitalSignature = job.signature;
        manager.startExport(param);
        EXPECT_TRUE(WaitFor([&] { return ended; }, std::chrono::seconds(90))) << s_rig->rtspLog();
        // This job's files: its base name, then the device's and the times.
        const QString base = job.fileName.left(job.fileName.lastIndexOf(QLatin1Char('.')));
        return QDir(param.fileDir).entryList({base + QStringLiteral("*.mkv"), base + QStringLiteral("*.kvx")},
                                             QDir::Files);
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
    Job job;
    job.fileName = QStringLiteral("Backup.mkv");
    const QStringList files = Export(job, &failed);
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

// The same range into the signed container, protected by a password: one
// file named by the device and its local times, whose signature the openssl
// tool accepts with the certificate the file carries. Our verifier agrees,
// sees one flipped picture byte (and its repair), a foreign signer and an
// unsigned file.
TEST_F(ExportThroughCoreTest, TwoMinutesToKvx)
{
    CorvaneTest::TempDir keys;
    const SigningCertificate::Location own = SigningCertificate::LocationIn(QString::fromStdString(keys.path()),
                                                                            QString::fromStdString(keys.file("data")));
    QString ownPassword;
    ASSERT_TRUE(SigningCertificate::Ensure(own, &ownPassword));
    Job job;
    job.fileName = QStringLiteral("Backup.kvx");
    job.password = QStringLiteral("Harbour-7");
    job.signature = true;
    job.pfxPath = own.pfxPath;
    job.pfxPassword = ownPassword;

    bool failed = true;
    const QStringList files = Export(job, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString() << s_rig->logs();
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(kStartMs).toLocalTime();
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(kStartMs + kLengthMs).toLocalTime();
    const std::regex named("Backup\\(.+\\)_" + start.toString(QStringLiteral("yyyyMMdd_hhmmss")).toStdString() + "_"
                           + end.toString(QStringLiteral("hhmmss")).toStdString() + "\\.kvx");
    EXPECT_TRUE(std::regex_match(files.first().toStdString(), named)) << files.first().toStdString();
    const std::string path = m_out.file(files.first().toStdString());
    const KvxSections kvx = ReadKvx(path);
    ASSERT_EQ(kvx.sections.count(Corvane::Kvx::SectionSignature), 1u);
    EXPECT_EQ(kvx.sections.count(Corvane::Kvx::SectionPassword), 1u);
    // Two minutes of 640x360 H.264 at least: not an empty shell.
    const auto frames = kvx.sections.at(Corvane::Kvx::SectionFrames);
    EXPECT_GT(frames.second - frames.first, 500 * 1024);

    // openssl on its own: the file without the 256-byte placeholder, the
    // signature from it, the public key from the certificate in the file.
    const std::int64_t placeholder = kvx.sections.at(Corvane::Kvx::SectionSignature).first + 4;
    const std::int32_t derLength = kvx.I32(placeholder + Corvane::Kvx::SignatureSize);
    const std::string dir = keys.path();
    CorvaneTest::WriteFile(dir + "/content.bin", (kvx.bytes.left(int(placeholder))
                                                  + kvx.bytes.mid(int(placeholder) + Corvane::Kvx::SignatureSize))
                                                     .toStdString());
    CorvaneTest::WriteFile(dir + "/sig.bin", kvx.bytes.mid(int(placeholder), Corvane::Kvx::SignatureSize).toStdString());
    CorvaneTest::WriteFile(dir + "/cert.der",
                           kvx.bytes.mid(int(placeholder) + Corvane::Kvx::SignatureSize + 4, derLength).toStdString());
    std::string out;
    EXPECT_EQ(CorvaneTest::RunCommand("cd '" + dir
                                          + "' && openssl x509 -inform DER -in cert.der -pubkey -noout > pub.pem"
                                            " && openssl dgst -sha256 -verify pub.pem -signature sig.bin content.bin",
                                      &out, true),
              0)
        << out;
    EXPECT_NE(out.find("Verified OK"), std::string::npos) << out;

    SignatureVerifier verifier;
    const QString cer = own.cerPath;
    verifier.setTrustedCertificateSource([cer] {
        QFile file(cer);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    });
    const QString qpath = QString::fromStdString(path);
    EXPECT_EQ(verifier.verifyFile(qpath), 4);

    // One picture byte flipped, then put back.
    const std::int64_t pictureByte = frames.first + Corvane::Kvx::VideoRecordHeader + 100;
    const char original = kvx.bytes.at(int(pictureByte));
    auto poke = [&](char value) {
        QFile file(qpath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(pictureByte));
        ASSERT_EQ(file.write(&value, 1), 1);
    };
    poke(char(original ^ 0x10));
    EXPECT_EQ(verifier.verifyFile(qpath), 5);
    poke(original);
    EXPECT_EQ(verifier.verifyFile(qpath), 4);

    // Ten seconds signed by another installation's key (the openssl tool's),
    // and ten seconds unsigned.
    ASSERT_EQ(CorvaneTest::RunCommand("cd '" + dir
                                      + "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout f.key -out f.crt"
                                        " -days 2 -subj /CN=other -batch >/dev/null 2>&1 && openssl pkcs12 -export"
                                        " -inkey f.key -in f.crt -out foreign.pfx -passout pass:other"),
              0);
    Job foreign = job;
    foreign.fileName = QStringLiteral("Foreign.kvx");
    foreign.lengthMs = 10000;
    foreign.pfxPath = QString::fromStdString(dir + "/foreign.pfx");
    foreign.pfxPassword = QStringLiteral("other");
    const QStringList foreignFiles = Export(foreign, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(foreignFiles.size(), 1) << foreignFiles.join(' ').toStdString();
    EXPECT_EQ(verifier.verifyFile(QString::fromStdString(m_out.file(foreignFiles.first().toStdString()))), 5);

    Job plain = foreign;
    plain.fileName = QStringLiteral("Plain.kvx");
    plain.signature = false;
    plain.password.clear();
    const QStringList plainFiles = Export(plain, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(plainFiles.size(), 1) << plainFiles.join(' ').toStdString();
    EXPECT_EQ(verifier.verifyFile(QString::fromStdString(m_out.file(plainFiles.first().toStdString()))), 6);
}

// The camera changed its picture size a minute into the range: two
// Matroska files, each named by the times of its own pictures, each with
// every picture of its size.
TEST_F(ExportThroughCoreTest, APictureSizeChangeGivesTwoFilesNamedByTheirTimes)
{
    Job job;
    job.fileName = QStringLiteral("Resized.mkv");
    job.startMs = kResizedStartMs;
    bool failed = true;
    QStringList files = Export(job, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString() << s_rig->rtspLog();
    auto times = [](std::int64_t firstMs, std::int64_t lastMs) {
        const QDateTime first = QDateTime::fromMSecsSinceEpoch(firstMs).toLocalTime();
        const QDateTime last = QDateTime::fromMSecsSinceEpoch(lastMs).toLocalTime();
        return "_" + first.toString(QStringLiteral("yyyyMMdd_hhmmss")).toStdString() + "_"
            + last.toString(QStringLiteral("hhmmss")).toStdString() + ".mkv";
    };
    // The last picture of the first size is 1/30 s before the change.
    const std::string before = times(kResizedStartMs, kResizeMs - 1000 / kFps);
    const std::string after = times(kResizeMs, kResizedStartMs + kLengthMs);
    files.sort();
    std::string first, second;
    for (const QString& name : files) {
        const std::string text = name.toStdString();
        if (text.size() > before.size() && text.compare(text.size() - before.size(), before.size(), before) == 0)
            first = text;
        if (text.size() > after.size() && text.compare(text.size() - after.size(), after.size(), after) == 0)
            second = text;
    }
    ASSERT_FALSE(first.empty()) << files.join(' ').toStdString() << " lacks *" << before;
    ASSERT_FALSE(second.empty()) << files.join(' ').toStdString() << " lacks *" << after;
    const std::string query = "-count_frames -select_streams v:0 -show_entries stream=width,nb_read_frames -of csv=p=0";
    EXPECT_EQ(Probe(query, m_out.file(first)), "640," + std::to_string((kResizeMs - kResizedStartMs) * kFps / 1000) + "\n");
    EXPECT_EQ(Probe(query, m_out.file(second)),
              "320," + std::to_string((kResizedStartMs + kLengthMs - kResizeMs) * kFps / 1000 + 1) + "\n");
}
