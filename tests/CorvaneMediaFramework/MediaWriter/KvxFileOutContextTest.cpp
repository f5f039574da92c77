#include "MediaWriter/KvxFileOutContext.h"

#include "Crypto/AesCipher.h"
#include "Media/AudioSourceFrame.h"
#include "Media/VideoSourceFrame.h"
#include "SignatureVerifier/KvxLayout.h"
#include "SignatureVerifier/SignatureVerifier.h"
#include "SignatureVerifier/SigningCertificate.h"

#include "TestSupport.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Corvane::Media;
using Corvane::SignatureVerifier;
using Corvane::SigningCertificate;
using CorvaneTest::RunCommand;
using CorvaneTest::TempDir;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::shared_ptr<VideoSourceFrame> Video(int64_t ms, bool key, int size = 100, char fill = 'v')
{
    const std::string payload(static_cast<size_t>(size), fill);
    auto frame = std::make_shared<VideoSourceFrame>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    frame->timestampMsec = ms;
    frame->frameType = static_cast<int32_t>(key ? VideoFrameType::KeyFrame : VideoFrameType::NonKeyFrame);
    frame->videoCodec = static_cast<int32_t>(VideoCodecType::H264);
    frame->width = 1920;
    frame->height = 1080;
    return frame;
}

std::shared_ptr<AudioSourceFrame> Audio(int64_t ms, int size = 160)
{
    const std::string payload(static_cast<size_t>(size), 'a');
    auto frame = std::make_shared<AudioSourceFrame>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    frame->timestampMsec = ms;
    frame->audioCodec = static_cast<int32_t>(AudioCodecType::G711U);
    frame->channels = 1;
    frame->sampleRate = 8000;
    frame->bitsPerSample = 16;
    frame->bitrate = 64000;
    return frame;
}

// The layout read back independently of the writer.
struct Parsed
{
    std::map<int32_t, std::pair<int64_t, int64_t>> sections;
    QByteArray bytes;
    int32_t I32(int64_t at) const { return qFromBigEndian<qint32>(bytes.constData() + at); }
    int64_t I64(int64_t at) const { return qFromBigEndian<qint64>(bytes.constData() + at); }
};

Parsed Parse(const QString& path)
{
    Parsed parsed;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    parsed.bytes = file.readAll();
    const int32_t count = parsed.I32(0);
    for (int32_t i = 0; i < count; ++i)
        parsed.sections[parsed.I32(4 + 20 * i)] = {parsed.I64(8 + 20 * i), parsed.I64(16 + 20 * i)};
    return parsed;
}

QString LocalName(const QString& base, int64_t startMs, int64_t endMs)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs).toLocalTime();
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(endMs).toLocalTime();
    return base + "_" + start.toString("yyyyMMdd") + "_" + start.toString("hhmmss") + "_" + end.toString("hhmmss");
}

class KvxFileOutContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_location = SigningCertificate::LocationIn(Q(m_dir.path()), Q(m_dir.file("data")));
        ASSERT_TRUE(SigningCertificate::Ensure(m_location, &m_certificatePassword));
        m_param.channelName = QStringLiteral("Lobby");
        m_param.certificatePath = m_location.pfxPath;
        m_param.certificatePassword = m_certificatePassword;
    }

    int32_t Verify(const QString& path)
    {
        SignatureVerifier verifier;
        const QString cer = m_location.cerPath;
        verifier.setTrustedCertificateSource([cer] {
            QFile file(cer);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        });
        return verifier.verifyFile(path);
    }

    // Writes `frames` into one file and returns its final path.
    QString WriteOne(const KvxFileParam& param, const std::vector<std::shared_ptr<MediaSourceFrameBase>>& frames,
                     const QString& name = QStringLiteral("Export.kvx"))
    {
        KvxFileOutContext context;
        context.setFileParam(Q(m_dir.file("out")), name, param);
        EXPECT_TRUE(context.InitializeFile());
        for (const auto& frame : frames)
            EXPECT_TRUE(context.WriteFrame(frame));
        context.CloseFile();
        m_signatureMissing = context.signatureMissing();
        return context.lastFilePath();
    }

    TempDir m_dir;
    SigningCertificate::Location m_location;
    QString m_certificatePassword;
    KvxFileParam m_param;
    bool m_signatureMissing = false;
};

TEST_F(KvxFileOutContextTest, FileNamesThatCannotBeCreated)
{
    const struct
    {
        const char* name;
        bool ok;
    } cases[] = {
        {"Export", false}, {"Export.", false},  {"Export.mkv", false}, {".kvx", false},
        {"../x.kvx", false}, {"a/b.kvx", false}, {"EXPORT.KVX", true},  {"Export.kvx", true},
    };
    for (const auto& c : cases) {
        KvxFileOutContext context;
        context.setFileParam(Q(m_dir.file("names")), QString::fromUtf8(c.name), m_param);
        EXPECT_EQ(context.InitializeFile(), c.ok) << c.name;
    }
    // Nothing was made outside the chosen folder.
    EXPECT_FALSE(QFile::exists(Q(m_dir.file("x.kvx"))));
    // A file that never got a frame is still closed and named (epoch times);
    // the upper-case extension keeps its case.
    const QStringList made = QDir(Q(m_dir.file("names"))).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 2);
    EXPECT_TRUE(made.contains(LocalName("EXPORT", 0, 0) + ".KVX")) << made.join(",").toStdString();
}

TEST_F(KvxFileOutContextTest, LayoutOfAProtectedSignedFile)
{
    KvxFileParam param = m_param;
    param.usePassword = true;
    param.password = QStringLiteral("0123456789abcdef0123456789abcdefIGNORED");
    const int64_t t0 = 1709640125000; // some afternoon in March 2024
    const QString path = WriteOne(param, {
                                             Audio(t0 - 50), Video(t0 - 40, false), // before the first key frame
                                             Video(t0, true, 5), Audio(t0 + 10, 16), Video(t0 + 40, false, 16),
                                             Video(t0 + 3999, false, 3),               // same range (second +3)
                                             Video(t0 + 8000, true, 7),                // second +8: a new range
                                         });
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).fileName(), LocalName("Export", t0, t0 + 8000) + ".kvx");
    EXPECT_FALSE(m_signatureMissing);
    const Parsed p = Parse(path);
    std::vector<int32_t> ids;
    for (const auto& s : p.sections)
        ids.push_back(s.first);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(p.sections.at(1), std::make_pair(int64_t(324), int64_t(908)));
    EXPECT_EQ(QByteArray(p.bytes.constData() + 324 + 256), QByteArray("Lobby"));
    // Password block: 4 + 48 bytes, decrypting to the verification text with
    // the first 32 password bytes.
    EXPECT_EQ(p.sections.at(6), std::make_pair(int64_t(908), int64_t(960)));
    EXPECT_EQ(p.I32(908), 48);
    Corvane::AesCipher cipher;
    ASSERT_EQ(cipher.SetKeyData("0123456789abcdef0123456789abcdef", 32), 0);
    int length = 48;
    std::unique_ptr<char[]> plain(cipher.DecryptBuffer(p.bytes.constData() + 912, &length));
    EXPECT_EQ(QByteArray(plain.get(), length), QByteArray(Corvane::Kvx::VerificationText));
    // Signature block at 960: S, placeholder at 964, D and the certificate.
    EXPECT_EQ(p.sections.at(7).first, 960);
    EXPECT_EQ(p.I32(960), 256);
    // Frames: the first record is the key frame, 5 bytes stored as 16.
    const int64_t f = p.sections.at(2).first;
    EXPECT_EQ(f, p.sections.at(7).second);
    const struct
    {
        int type;
        int64_t ts;
        int stored;
        int plainLength;
    } records[] = {{1, t0, 16, 5}, {2, t0 + 10, 32, 16}, {1, t0 + 40, 32, 16}, {1, t0 + 3999, 16, 3}, {1, t0 + 8000, 16, 7}};
    int64_t at = f;
    std::vector<int64_t> keyOffsets;
    for (const auto& r : records) {
        EXPECT_EQ(uint8_t(p.bytes[int(at)]), 0);
        EXPECT_EQ(uint8_t(p.bytes[int(at + 1)]), r.type);
        EXPECT_EQ(p.I64(at + 2), r.ts);
        EXPECT_EQ(p.I32(at + 10), r.stored);
        EXPECT_EQ(p.I32(at + 14), r.plainLength);
        if (r.type == 1) {
            EXPECT_EQ(uint8_t(p.bytes[int(at + 25)]), 2); // H.264
            EXPECT_EQ(p.I32(at + 26), 1920);
            if (uint8_t(p.bytes[int(at + 24)]) == 1)
                keyOffsets.push_back(at);
            at += 34 + r.stored;
        } else {
            EXPECT_EQ(uint8_t(p.bytes[int(at + 24)]), 1); // µ-law
            EXPECT_EQ(uint8_t(p.bytes[int(at + 25)]), 1);
            EXPECT_EQ(p.I32(at + 26), 8000);
            at += 38 + r.stored;
        }
    }
    EXPECT_EQ(at, p.sections.at(2).second);
    // Key-frame index and ranges.
    EXPECT_EQ(p.sections.at(4), std::make_pair(at, at + 32));
    EXPECT_EQ(p.I64(at), t0);
    EXPECT_EQ(p.I64(at + 8), keyOffsets.at(0));
    EXPECT_EQ(p.I64(at + 24), keyOffsets.at(1));
    EXPECT_EQ(p.sections.at(5), std::make_pair(at + 32, at + 64));
    EXPECT_EQ(p.I64(at + 32), t0);
    EXPECT_EQ(p.I64(at + 40), t0 + 3999);
    EXPECT_EQ(p.I64(at + 48), t0 + 8000);
    EXPECT_EQ(p.I64(at + 56), t0 + 8000);
    EXPECT_EQ(p.bytes.size(), at + 64);
    EXPECT_EQ(Verify(path), 4);
}

TEST_F(KvxFileOutContextTest, RangeBoundariesFollowWholeSeconds)
{
    KvxFileParam param = m_param;
    param.useDigitalSignature = false;
    const struct
    {
        int64_t first;
        int64_t second;
        size_t ranges;
    } cases[] = {{10000, 14000, 2}, {10999, 14998, 2}, {10000, 13900, 1}};
    for (const auto& c : cases) {
        const QString path = WriteOne(param, {Video(c.first, true), Video(c.second, false)});
        const Parsed p = Parse(path);
        EXPECT_EQ(static_cast<size_t>(p.sections.at(5).second - p.sections.at(5).first) / 16, c.ranges) << c.first;
        QFile::remove(path);
    }
}

TEST_F(KvxFileOutContextTest, OpensslAndOurVerifierAgreeOnWrittenFiles)
{
    const int64_t t0 = 1709640125000;
    std::vector<std::shared_ptr<MediaSourceFrameBase>> frames;
    for (int i = 0; i < 60; ++i)
        frames.push_back(Video(t0 + i * 33, i % 30 == 0, 700, static_cast<char>('a' + i % 26)));
    const QString path = WriteOne(m_param, frames);
    const Parsed p = Parse(path);
    const int64_t placeholder = p.sections.at(7).first + 4;
    const int derLength = p.I32(placeholder + 256);
    const std::string dir = m_dir.path();
    CorvaneTest::WriteFile(dir + "/content.bin",
                           (p.bytes.left(int(placeholder)) + p.bytes.mid(int(placeholder) + 256)).toStdString());
    CorvaneTest::WriteFile(dir + "/sig.bin", p.bytes.mid(int(placeholder), 256).toStdString());
    CorvaneTest::WriteFile(dir + "/cert.der", p.bytes.mid(int(placeholder) + 260, derLength).toStdString());
    std::string out;
    ASSERT_EQ(RunCommand("cd '" + dir
                             + "' && openssl x509 -inform DER -in cert.der -pubkey -noout > pub.pem"
                               " && openssl dgst -sha256 -verify pub.pem -signature sig.bin content.bin",
                         &out, true),
              0)
        << out;
    EXPECT_EQ(Verify(path), 4);

    // One flipped frame byte, then restored.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const int64_t frameByte = p.sections.at(2).first + 34 + 100;
    file.seek(frameByte);
    file.write(QByteArray(1, char(p.bytes[int(frameByte)] ^ 0x04)));
    file.close();
    EXPECT_EQ(Verify(path), 5);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(frameByte);
    file.write(QByteArray(1, p.bytes[int(frameByte)]));
    file.close();
    EXPECT_EQ(Verify(path), 4);

    // Signed by another installation's key (the openssl tool's).
    ASSERT_EQ(RunCommand("cd '" + dir
                         + "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout f.key -out f.crt -days 2"
                           " -subj /CN=other -batch >/dev/null 2>&1 && openssl pkcs12 -export -inkey f.key"
                           " -in f.crt -out foreign.pfx -passout pass:other"),
              0);
    KvxFileParam foreign = m_param;
    foreign.certificatePath = Q(dir + "/foreign.pfx");
    foreign.certificatePassword = QStringLiteral("other");
    EXPECT_EQ(Verify(WriteOne(foreign, frames, "Foreign.kvx")), 5);
    EXPECT_FALSE(m_signatureMissing);

    KvxFileParam unsignedParam = m_param;
    unsignedParam.useDigitalSignature = false;
    const QString unsignedPath = WriteOne(unsignedParam, frames, "Plain.kvx");
    EXPECT_EQ(Parse(unsignedPath).sections.count(7), 0u);
    EXPECT_EQ(Verify(unsignedPath), 6);
    EXPECT_FALSE(m_signatureMissing);

    // A wrong certificate password: a 260-byte block that reads unsigned,
    // and the file is reported as lacking its signature.
    KvxFileParam wrong = m_param;
    wrong.certificatePassword = QStringLiteral("wrong");
    const QString wrongPath = WriteOne(wrong, frames, "Wrong.kvx");
    const Parsed w = Parse(wrongPath);
    EXPECT_EQ(w.sections.at(7).second - w.sections.at(7).first, 260);
    EXPECT_EQ(Verify(wrongPath), 6);
    EXPECT_TRUE(m_signatureMissing);
}

TEST_F(KvxFileOutContextTest, SplitFilesAreNumberedWhileWrittenAndNamedByTheirTimes)
{
    KvxFileParam param = m_param;
    KvxFileOutContext context;
    context.setSplitBytes(3000);
    context.setFileParam(Q(m_dir.file("split")), QStringLiteral("Export.kvx"), param);
    QSignalSpy splits(&context, &KvxFileOutContext::fileSplitRequest);
    const int64_t t0 = 1709640125000;
    ASSERT_TRUE(context.InitializeFile());
    int64_t t = t0;
    // Fill the first file past the limit with key frames.
    while (splits.count() == 0) {
        ASSERT_TRUE(context.WriteFrame(Video(t, true, 500)));
        t += 1000;
    }
    const QString first = context.lastFilePath();
    // Between files frames are dropped.
    EXPECT_TRUE(context.WriteFrame(Video(t, true, 500)));
    ASSERT_TRUE(context.InitializeFile());
    EXPECT_TRUE(QFile::exists(Q(m_dir.file("split/Export (2).kvx"))));
    t += 60000;
    const int64_t secondStart = t;
    ASSERT_TRUE(context.WriteFrame(Video(t, false, 50))); // waits for a key frame
    ASSERT_TRUE(context.WriteFrame(Video(t, true, 50)));
    context.CloseFile();
    EXPECT_EQ(QFileInfo(first).fileName(), LocalName("Export", t0, t - 61000) + ".kvx");
    EXPECT_EQ(QFileInfo(context.lastFilePath()).fileName(), LocalName("Export", secondStart, secondStart) + ".kvx");
    EXPECT_EQ(Verify(first), 4);
    EXPECT_EQ(Verify(context.lastFilePath()), 4);
    EXPECT_EQ(QDir(Q(m_dir.file("split"))).entryList(QDir::Files).size(), 2);
}

TEST_F(KvxFileOutContextTest, ExistingFinalNamesGetANumberAndClosedFilesReportOnce)
{
    KvxFileParam param = m_param;
    param.useDigitalSignature = false;
    const int64_t t0 = 1709640125000;
    const QString a = WriteOne(param, {Video(t0, true)});
    const QString b = WriteOne(param, {Video(t0, true)});
    const QString c = WriteOne(param, {Video(t0, true)});
    const QString stem = LocalName("Export", t0, t0);
    EXPECT_EQ(QFileInfo(a).fileName(), stem + ".kvx");
    EXPECT_EQ(QFileInfo(b).fileName(), stem + " (2).kvx");
    EXPECT_EQ(QFileInfo(c).fileName(), stem + " (3).kvx");

    KvxFileOutContext context;
    QSignalSpy failed(&context, &KvxFileOutContext::writeFailed);
    context.CloseFile();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("CloseFile error. already closed or dataStream losted"));
}

// The largest file this process may write, for the life of the object: a
// disk that fills up. Writing past it fails (EFBIG) instead of raising
// SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

// A file that cannot take its tables and index at close: the close fails,
// nothing is signed or renamed, and the file keeps its working name, so
// nothing looks like a finished export.
TEST_F(KvxFileOutContextTest, AWriteThatFailsAtCloseFailsTheFile)
{
    const int64_t t0 = 1709640125000;
    std::vector<std::shared_ptr<MediaSourceFrameBase>> frames;
    for (int i = 0; i < 20; ++i)
        frames.push_back(Video(t0 + i * 100, i % 10 == 0));
    for (const bool sign : {false, true}) {
        KvxFileParam param = m_param;
        param.useDigitalSignature = sign;
        // Where the frames of such a file end, from one written whole.
        const int64_t framesEnd = Parse(WriteOne(param, frames)).sections.at(Corvane::Kvx::SectionFrames).second;
        const QString name = sign ? QStringLiteral("Signed.kvx") : QStringLiteral("Plain.kvx");
        const QString folder = Q(m_dir.file(sign ? "full-signed" : "full-plain"));
        KvxFileOutContext context;
        QSignalSpy failed(&context, &KvxFileOutContext::writeFailed);
        context.setFileParam(folder, name, param);
        ASSERT_TRUE(context.InitializeFile());
        for (const auto& frame : frames)
            ASSERT_TRUE(context.WriteFrame(frame));
        {
            FileSizeLimit limit(static_cast<rlim_t>(framesEnd));
            context.CloseFile();
        }
        ASSERT_EQ(failed.count(), 1) << sign;
        EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(QStringLiteral("CloseFile error"))) << sign;
        const QString working = folder + QLatin1Char('/') + name;
        EXPECT_EQ(context.lastFilePath(), working) << sign;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{name}) << sign;
        EXPECT_EQ(QFileInfo(working).size(), framesEnd) << sign;
        EXPECT_NE(Verify(working), SignatureVerifier::Authentic) << sign;
    }
}

} // namespace
