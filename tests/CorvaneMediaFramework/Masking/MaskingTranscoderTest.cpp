// Masked copies of a real H.264 export, decoded again by ffmpeg: inside the
// masks the fill colour or a mosaic, outside the same picture as a copy made
// without masks; the signed .kvx verifies; the job's ends (range, file end,
// stop, refused names and passwords, a signature that could not be made).

#include "Masking/MaskingTranscoder.h"

#include "../Support/FakeHardware.h"
#include "../Support/MediaFixtures.h"
#include "TestSupport.h"

#include "DecoderManager/DecoderManager.h"
#include "Masking/MaskItem.h"
#include "Masking/MaskingExportProgressModel.h"
#include "Player/CorvaneMediaPlayer.h"
#include "MediaSource/MediaClock.h"
#include "MediaSource/WakeSignal.h"
#include "MediaWriter/KvxFileOutContext.h"
#include "Runnable/MediaThreadPool.h"
#include "SignatureVerifier/SignatureVerifier.h"
#include "SignatureVerifier/SigningCertificate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace Corvane::Media;

constexpr qint64 kT0 = 1709640000000;
constexpr int kW = 320;
constexpr int kH = 240;
constexpr int kFrames = 100; // 4 s at 25 fps

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Every record takes `pace` of real time: a file that trickles in.
class PacedClock final : public IMediaClock
{
public:
    explicit PacedClock(std::chrono::milliseconds pace)
        : m_pace(pace)
    {
    }
    int64_t nowNs() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void waitUntil(WakeSignal& signal, int64_t) override
    {
        std::unique_lock<std::mutex> lock(signal.mutex);
        signal.cond.wait_for(lock, m_pace, [&] { return signal.raised; });
        signal.raised = false;
    }

private:
    std::chrono::milliseconds m_pace;
};

struct Picture
{
    std::vector<uint8_t> y, u, v;
};

// The video of `path` decoded by ffmpeg into 4:2:0 pictures.
std::vector<Picture> Decode(const std::string& path)
{
    const std::string raw = path + ".yuv";
    std::string out;
    if (CorvaneTest::RunCommand("ffmpeg -v error -y -i '" + path + "' -vsync 0 -f rawvideo -pix_fmt yuv420p '" + raw
                                    + "'",
                                &out, true)
        != 0)
        return {};
    const std::string bytes = CorvaneTest::ReadFile(raw);
    const size_t frameSize = kW * kH * 3 / 2;
    std::vector<Picture> pictures;
    for (size_t at = 0; at + frameSize <= bytes.size(); at += frameSize) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        Picture picture;
        picture.y.assign(p, p + kW * kH);
        picture.u.assign(p + kW * kH, p + kW * kH * 5 / 4);
        picture.v.assign(p + kW * kH * 5 / 4, p + frameSize);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

struct Box
{
    int x, y, w, h; // pixels
    QRectF normalised() const { return QRectF(double(x) / kW, double(y) / kH, double(w) / kW, double(h) / kH); }
    bool contains(int px, int py, int margin) const
    {
        return px >= x - margin && px < x + w + margin && py >= y - margin && py < y + h + margin;
    }
};

// The last one reaches past the picture's right and bottom edges.
const Box kBoxes[] = {{40, 40, 80, 60}, {200, 120, 80, 80}, {290, 210, 80, 80}};

bool InAnyBox(int x, int y, int margin)
{
    for (const Box& b : kBoxes)
        if (b.contains(x, y, margin))
            return true;
    return false;
}

// PSNR of the luma over the pixels `take` selects, all pictures.
double Psnr(const std::vector<Picture>& a, const std::vector<Picture>& b, const std::function<bool(int, int)>& take)
{
    double sum = 0;
    long count = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (take(x, y)) {
                    const double d = double(a[i].y[y * kW + x]) - double(b[i].y[y * kW + x]);
                    sum += d * d;
                    ++count;
                }
    if (count == 0)
        return 0;
    const double mse = sum / double(count);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Pixels (luma and both chroma) selected by `take` that lie more than 2 off
// the painter's fill.
long OffFill(const std::vector<Picture>& pictures, const MaskPainter& painter, const std::function<bool(int, int)>& take)
{
    const int fy = int(std::lround(painter.fillY()));
    const int fu = int(std::lround(painter.fillU()));
    const int fv = int(std::lround(painter.fillV()));
    long off = 0;
    for (const Picture& p : pictures)
        for (int y = 0; y < kH; y += 2)
            for (int x = 0; x < kW; x += 2)
                if (take(x, y) && take(x + 1, y + 1)) {
                    const int c = (y / 2) * (kW / 2) + x / 2;
                    off += std::abs(p.y[y * kW + x] - fy) > 2 || std::abs(p.u[c] - fu) > 2 || std::abs(p.v[c] - fv) > 2;
                }
    return off;
}

// The player's control as far as a masked export asks it: the file's
// recorded ranges.
class ExportingControl : public MediaControlBase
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
    QMap<qint64, qint64> getTimeline() override { return {{kT0, kT0 + (kFrames - 1) * 40}}; }
    mutable FrameSourceBase m_source;
};

class MaskingTranscoderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MediaThreadPool::Initialize(); }

    void SetUp() override
    {
        m_location = Corvane::SigningCertificate::LocationIn(Q(m_dir.path()), Q(m_dir.file("data")));
        ASSERT_TRUE(Corvane::SigningCertificate::Ensure(m_location, &m_certificatePassword));
        QDir().mkpath(Q(m_dir.file("out")));
    }

    static std::string SourceVideo()
    {
        return CorvaneMediaTest::Fixture(
            "masking-source.h264", "-f lavfi -i testsrc=size=320x240:rate=25,noise=alls=24:allf=t -t 4 -c:v libx264 "
                                   "-preset ultrafast -crf 10 -g 25 -bf 0 -f h264");
    }

    // A 4 s export of moving test pictures under noise (no two neighbours
    // alike, as in a camera's picture), optionally protected.
    QString Source(const QString& password = QString())
    {
        auto pictures = CorvaneMediaTest::VideoPackets(SourceVideo());
        EXPECT_EQ(pictures.size(), size_t(kFrames));
        KvxFileParam param;
        param.useDigitalSignature = false;
        param.usePassword = !password.isEmpty();
        param.password = password;
        KvxFileOutContext context;
        context.setFileParam(Q(m_dir.file("src")), QStringLiteral("Lobby.kvx"), param);
        QDir().mkpath(Q(m_dir.file("src")));
        EXPECT_TRUE(context.InitializeFile());
        for (size_t i = 0; i < pictures.size(); ++i) {
            pictures[i]->timestampMsec = kT0 + qint64(i) * 40;
            EXPECT_TRUE(context.WriteFrame(pictures[i]));
        }
        context.CloseFile();
        return context.lastFilePath();
    }

    struct Job
    {
        QString source;
        QString name = QStringLiteral("Export.mkv");
        QList<MaskItem> masks;
        MaskPainter painter;
        KvxFileParam writer;
        qint64 start = kT0;
        qint64 end = kT0 + 2000;
        QString sourcePassword;
        std::shared_ptr<IMediaClock> clock;
        std::chrono::milliseconds passwordTimeout{0};
        // Stop the job once its progress reaches this (0: never).
        int stopAt = 0;
        bool overloaded = false;
    };
    struct Outcome
    {
        std::optional<FileWriterBase::ErrorCode> code;
        int reports = 0;
        QString path;
        std::vector<int> progress;
    };

    Outcome Run(Job job, int settleMs = 0)
    {
        DecoderManager manager(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}), nullptr);
        if (job.overloaded) {
            // The viewer shows key frames only while the processor is busy.
            for (int i = 0; i < DecoderManager::kHistoryLength; ++i)
                manager.checkCpuUsage(99.0, 0, 0, 50.0);
            EXPECT_TRUE(manager.isIFrameMode());
        }
        Outcome outcome;
        {
            MaskingTranscoder transcoder(MaskingTranscoder::ExportContainer, nullptr, &manager, job.clock);
            if (job.passwordTimeout.count() > 0)
                transcoder.setPasswordTimeout(job.passwordTimeout);
            QObject context;
            QObject::connect(
                &transcoder, &MaskingTranscoder::writeFinished, &context,
                [&](FileWriterBase::ErrorCode code) {
                    outcome.code = code;
                    ++outcome.reports;
                },
                Qt::QueuedConnection);
            QObject::connect(
                &transcoder, &MaskingTranscoder::progressChanged, &context,
                [&](int p) {
                    outcome.progress.push_back(p);
                    if (job.stopAt > 0 && p >= job.stopAt)
                        transcoder.requestStop();
                },
                Qt::QueuedConnection);
            transcoder.start();
            transcoder.setMaskItems(job.masks);
            transcoder.setPainter(job.painter);
            transcoder.setWriterParam(job.writer);
            transcoder.setSourceParam(4000, job.start, job.end, QDir::toNativeSeparators(job.source),
                                      Q(m_dir.file("out")), job.name, job.sourcePassword);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            auto ended = [&] {
                return outcome.code.has_value()
                       || (job.stopAt > 0 && !outcome.progress.empty() && outcome.progress.back() >= job.stopAt);
            };
            while (!ended() && std::chrono::steady_clock::now() < until) {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // Anything reported after the end would show here.
            const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(settleMs);
            while (std::chrono::steady_clock::now() < quiet) {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            outcome.path = transcoder.outputFilePath();
        }
        return outcome;
    }

    Job Plain(const QString& source) const
    {
        Job job;
        job.source = source;
        job.writer.useDigitalSignature = false;
        return job;
    }

    static QList<MaskItem> Masks()
    {
        QList<MaskItem> masks;
        int id = 1;
        for (const Box& b : kBoxes) {
            MaskItem mask(id++, MaskItem::Fixed);
            mask.setRectAt(kT0, b.normalised()); // one key: shown at every time
            masks.append(mask);
        }
        return masks;
    }

    CorvaneTest::TempDir m_dir;
    Corvane::SigningCertificate::Location m_location;
    QString m_certificatePassword;
};

} // namespace

TEST(MaskingTranscoderRules, BitRatesNamesAndProgress)
{
    EXPECT_EQ(MaskingTranscoder::bitRateFor(600LL * 1000 * 1000, 1200 * 1000), 4096000);
    EXPECT_EQ(MaskingTranscoder::bitRateFor(100LL * 1000 * 1000, 1200 * 1000), 2048000);
    EXPECT_EQ(MaskingTranscoder::bitRateFor(0, 1200 * 1000), 0);
    EXPECT_EQ(MaskingTranscoder::bitRateFor(1000, 999), 0);
    EXPECT_EQ(MaskingTranscoder::maskedFileName(QStringLiteral("Export.kvx")), QStringLiteral("Export(Masked).kvx"));
    EXPECT_EQ(MaskingTranscoder::maskedFileName(QStringLiteral("Export.mkv")), QStringLiteral("Export(Masked).mkv"));
    EXPECT_EQ(MaskingTranscoder::maskedFileName(QStringLiteral("Export")), QString());
    EXPECT_EQ(MaskingTranscoder::maskedFileName(QStringLiteral("Export.")), QString());
    // 10:00:00 to 10:05:00: the stop time is 10:05:01.
    const qint64 start = kT0;
    const qint64 stop = kT0 + 300000 + 1000;
    EXPECT_EQ(MaskingTranscoder::progressOf(start, start, stop), 1);
    EXPECT_EQ(MaskingTranscoder::progressOf(start + 150500, start, stop), 50);
    EXPECT_EQ(MaskingTranscoder::progressOf(stop + 5000, start, stop), 100);
}

TEST_F(MaskingTranscoderTest, SolidMosaicAndExcludeAgainstTheUnmaskedCopy)
{
    const QString source = Source();
    ASSERT_FALSE(source.isEmpty());

    Job reference = Plain(source);
    reference.name = QStringLiteral("Plain.mkv");
    const Outcome plain = Run(reference);
    ASSERT_EQ(plain.code, FileWriterBase::NoError);
    EXPECT_TRUE(QFileInfo(plain.path).fileName().startsWith(QStringLiteral("Plain(Masked)")));
    EXPECT_EQ(QFileInfo(plain.path).absolutePath(), Q(m_dir.file("out")));
    const auto unmasked = Decode(plain.path.toStdString());
    // The range and its last second: 3 s of the 4 s file.
    ASSERT_EQ(unmasked.size(), 75u);
    EXPECT_EQ(plain.progress.back(), 98); // the last picture written, at 2.96 s of 3 s
    // Every picture also while the viewer shows key frames only.
    reference.overloaded = true;
    const Outcome busy = Run(reference);
    ASSERT_EQ(busy.code, FileWriterBase::NoError);
    EXPECT_EQ(Decode(busy.path.toStdString()).size(), 75u);

    Job solid = Plain(source);
    solid.masks = Masks();
    solid.painter.setPaintType(MaskPainter::Solid);
    solid.painter.setColor(0xCC, 0x60, 0x1A);
    const Outcome painted = Run(solid);
    ASSERT_EQ(painted.code, FileWriterBase::NoError);
    const auto solidPictures = Decode(painted.path.toStdString());
    ASSERT_EQ(solidPictures.size(), 75u);
    // Inside (two pixels in from the edges): the colour; outside (16 pixels
    // away): the unmasked copy.
    EXPECT_EQ(OffFill(solidPictures, solid.painter, [](int x, int y) { return InAnyBox(x, y, -2); }), 0);
    EXPECT_GE(Psnr(solidPictures, unmasked, [](int x, int y) { return !InAnyBox(x, y, 16); }), 35.0);

    Job exclude = solid;
    exclude.painter.setInclude(false);
    const Outcome inverted = Run(exclude);
    ASSERT_EQ(inverted.code, FileWriterBase::NoError);
    const auto excluded = Decode(inverted.path.toStdString());
    ASSERT_EQ(excluded.size(), 75u);
    EXPECT_EQ(OffFill(excluded, exclude.painter, [](int x, int y) { return !InAnyBox(x, y, 2); }), 0);
    EXPECT_GE(Psnr(excluded, unmasked, [](int x, int y) { return InAnyBox(x, y, -16 / 2); }), 35.0);

    Job mosaic = Plain(source);
    mosaic.masks = Masks();
    mosaic.painter.setPaintType(MaskPainter::Mosaic);
    mosaic.painter.setMosaicCellSize(10);
    mosaic.painter.setScale(0.25f); // the transcoder paints at scale 1 anyway
    const Outcome blocky = Run(mosaic);
    ASSERT_EQ(blocky.code, FileWriterBase::NoError);
    const auto mosaicPictures = Decode(blocky.path.toStdString());
    ASSERT_EQ(mosaicPictures.size(), 75u);
    // Neighbours inside the mask mostly agree (they share a cell); in the
    // unmasked copy the noise keeps them apart.
    auto flatShare = [](const std::vector<Picture>& pictures) {
        long flat = 0;
        long all = 0;
        for (const Picture& p : pictures)
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x + 1 < kW; ++x)
                    if (InAnyBox(x, y, -1) && InAnyBox(x + 1, y, -1)) {
                        flat += std::abs(p.y[y * kW + x] - p.y[y * kW + x + 1]) <= 2;
                        ++all;
                    }
        return double(flat) / double(all);
    };
    EXPECT_GE(flatShare(mosaicPictures), 0.8);
    EXPECT_LT(flatShare(unmasked), flatShare(mosaicPictures) - 0.2);
    EXPECT_GE(Psnr(mosaicPictures, unmasked, [](int x, int y) { return !InAnyBox(x, y, 16); }), 35.0);
}

// A range that starts between key frames (one a second here) starts where
// it was asked, not at the next key frame: the first picture of the copy is
// the source's picture at 1.48 s.
TEST_F(MaskingTranscoderTest, ARangeBetweenKeyFramesStartsWhereItWasAsked)
{
    const QString source = Source();
    ASSERT_FALSE(source.isEmpty());
    Job whole = Plain(source);
    whole.name = QStringLiteral("Whole.mkv");
    whole.end = kT0 + 2960;
    const Outcome all = Run(whole);
    ASSERT_EQ(all.code, FileWriterBase::NoError);
    const auto every = Decode(all.path.toStdString());
    ASSERT_GT(every.size(), 37u);

    Job part = Plain(source);
    part.name = QStringLiteral("Part.mkv");
    part.start = kT0 + 1480;
    part.end = kT0 + 1999; // up to the picture at 2.96 s (the job's margin)
    const Outcome cut = Run(part);
    ASSERT_EQ(cut.code, FileWriterBase::NoError);
    const auto pictures = Decode(cut.path.toStdString());
    ASSERT_EQ(pictures.size(), 38u) << "pictures 1.48 s to 2.96 s";
    const std::vector<Picture> first{pictures.front()};
    const std::vector<Picture> asked{every[37]};
    EXPECT_GE(Psnr(first, asked, [](int, int) { return true; }), 35.0);
}

TEST_F(MaskingTranscoderTest, TheSignedKvxOfAProtectedSourceVerifies)
{
    const QString source = Source(QStringLiteral("Harbour-7"));
    Job job = Plain(source);
    job.name = QStringLiteral("Export.kvx");
    job.masks = Masks();
    job.sourcePassword = QStringLiteral("Harbour-7");
    job.writer.useDigitalSignature = true;
    job.writer.certificatePath = m_location.pfxPath;
    job.writer.certificatePassword = m_certificatePassword;
    const Outcome outcome = Run(job);
    ASSERT_EQ(outcome.code, FileWriterBase::NoError);
    EXPECT_TRUE(QFileInfo(outcome.path).fileName().startsWith(QStringLiteral("Export(Masked)_")))
        << outcome.path.toStdString();
    EXPECT_EQ(QFileInfo(outcome.path).absolutePath(), Q(m_dir.file("out")));
    Corvane::SignatureVerifier verifier;
    const QString cer = m_location.cerPath;
    verifier.setTrustedCertificateSource([cer] {
        QFile file(cer);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    });
    EXPECT_EQ(verifier.verifyFile(outcome.path), Corvane::SignatureVerifier::Authentic);

    // A signature asked for that cannot be made fails the export.
    job.writer.certificatePath = Q(m_dir.file("missing.pfx"));
    const Outcome unsigned_ = Run(job);
    EXPECT_EQ(unsigned_.code, FileWriterBase::FileWriteFailed);

    // The reader does not answer a wrong password: the export ends.
    job.sourcePassword = QStringLiteral("wrong");
    job.passwordTimeout = std::chrono::milliseconds(300);
    const Outcome refused = Run(job);
    EXPECT_EQ(refused.code, FileWriterBase::SetupFailed);
}

TEST_F(MaskingTranscoderTest, UnusableNamesAreRefusedAndNothingIsWritten)
{
    const QString source = Source();
    for (const char* name : {"Export", "Export.", "Export.mp4", "../Export.kvx", "sub/Export.mkv", ".."}) {
        Job job = Plain(source);
        job.name = QString::fromLatin1(name);
        const Outcome outcome = Run(job);
        EXPECT_EQ(outcome.code, FileWriterBase::SetupFailed) << name;
    }
    EXPECT_TRUE(QDir(Q(m_dir.file("out"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Q(m_dir.path() + "/Export(Masked).kvx")));
    // A source that is not there.
    Job missing = Plain(Q(m_dir.file("src/None.kvx")));
    EXPECT_EQ(Run(missing).code, FileWriterBase::SetupFailed);
}

// A file that trickles in (a record every 30 ms, two empty passes between
// frames) is copied whole: only 64 empty passes in a row end the job.
TEST_F(MaskingTranscoderTest, ASlowSourceIsCopiedWholeAndAStopReportsNothing)
{
    const QString source = Source();
    Job job = Plain(source);
    job.clock = std::make_shared<PacedClock>(std::chrono::milliseconds(30));
    job.end = kT0 + 60000; // past the file's end
    const Outcome whole = Run(job, 200);
    ASSERT_EQ(whole.code, FileWriterBase::NoError);
    EXPECT_EQ(whole.reports, 1);
    EXPECT_EQ(Decode(whole.path.toStdString()).size(), size_t(kFrames));

    job.stopAt = 2;
    const Outcome stopped = Run(job, 500);
    EXPECT_FALSE(stopped.code.has_value());
}

// From the player: its masks and painter go into the copy; the progress
// model ends at 100, and a stop of a second export shows canceled.
TEST_F(MaskingTranscoderTest, ThePlayerExportsItsMasksAndAStopShowsCanceled)
{
    const QString source = Source();
    CorvaneMediaPlayer player;
    player.setControlFactory(
        [](MediaControlChoice::Kind, QObject* parent, bool) -> MediaControlBase* { return new ExportingControl(parent); });
    player.setLocalResourceType(QUrl::fromLocalFile(source));
    player.open();
    ASSERT_TRUE(player.hasControl());
    const Box& b = kBoxes[0];
    player.addMask(1, MaskItem::Fixed, {b.normalised().x(), b.normalised().y(), b.normalised().width(),
                                        b.normalised().height()});
    player.setMaskPaintType(MaskPainter::Solid);
    player.setMaskRGBColor(QStringLiteral("#1A60CC"));
    player.startMaskingExport(kT0, kT0 + 1000, Q(m_dir.file("out")), QStringLiteral("Player.mkv"), false, QString(),
                              false);
    MaskingExportProgressModel* model = player.maskingExportProgressModel();
    ASSERT_NE(model, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (model->progress() < 100 && !model->failed() && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(model->progress(), 100);
    EXPECT_FALSE(model->failed());
    const QString written = player.maskingTranscoder()->outputFilePath();
    const auto pictures = Decode(written.toStdString());
    ASSERT_EQ(pictures.size(), 50u);
    EXPECT_EQ(OffFill(pictures, player.maskPainter(), [&](int x, int y) { return b.contains(x, y, -2); }), 0);
    player.stopMaskingExport();
    EXPECT_FALSE(model->canceled());

    player.startMaskingExport(kT0, kT0 + 60000, Q(m_dir.file("out")), QStringLiteral("Stopped.mkv"), false,
                              QString(), false);
    MaskingExportProgressModel* second = player.maskingExportProgressModel();
    while (second->progress() < 2 && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    player.stopMaskingExport();
    EXPECT_TRUE(second->canceled());
    EXPECT_FALSE(second->failed());
    EXPECT_LT(second->progress(), 100);
}

// Half a file: what can be read is copied, and the job ends.
TEST_F(MaskingTranscoderTest, ADamagedSourceEndsTheJob)
{
    const QString source = Source();
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 cut = file.size() / 2;
    // The frames' start from the file's index (entry 2: section 2), then
    // the records as the writer lays them out: a 34-byte header and the
    // picture.
    ASSERT_TRUE(file.seek(28));
    const QByteArray startBytes = file.read(8);
    qint64 at = qFromBigEndian<qint64>(startBytes.constData());
    const auto pictures = CorvaneMediaTest::VideoPackets(SourceVideo());
    size_t whole = 0;
    while (whole < pictures.size() && at + 34 + qint64(pictures[whole]->dataSize) <= cut)
        at += 34 + qint64(pictures[whole++]->dataSize);
    ASSERT_GT(whole, 10u);
    ASSERT_LT(whole, pictures.size());
    ASSERT_TRUE(file.resize(cut));
    file.close();
    Job job = Plain(source);
    job.masks = Masks();
    job.end = kT0 + kFrames * 40;
    const Outcome outcome = Run(job, 200);
    ASSERT_TRUE(outcome.code.has_value());
    EXPECT_EQ(outcome.reports, 1);
    // Every whole picture before the cut is in the copy.
    ASSERT_FALSE(outcome.path.isEmpty());
    EXPECT_EQ(Decode(outcome.path.toStdString()).size(), whole) << outcome.path.toStdString();
}
