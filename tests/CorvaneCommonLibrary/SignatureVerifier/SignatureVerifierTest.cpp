/*
 * Checks how .kvx exports are signed and verified, using files assembled in memory and then
 * damaged in chosen places. BuildKvx lays out and signs a file; the fixture supplies the
 * installation's own signer and a foreign one, and its Verify helper writes the bytes to disk and
 * runs a fresh verifier that trusts the installation's certificate. Results are compared as plain
 * numbers: 4 authentic, 5 manipulated, 6 not signed, 0 no trusted certificate to compare with, -1
 * not checked. The last tests drive one verifier through several calls, because its worker queue,
 * stored results and loaded certificate outlive a single check.
 */
#include "SignatureVerifier/DigitalSignature.h"
#include "SignatureVerifier/KvxLayout.h"
#include "SignatureVerifier/SignatureVerifier.h"
#include "SignatureVerifier/SigningCertificate.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Corvane::DigitalSignature;
using Corvane::SignatureVerifier;
using Corvane::SigningCertificate;
using CorvaneTest::RunCommand;
using CorvaneTest::TempDir;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A file that cannot be opened comes back as an empty array, so a comparison with real content
// fails instead of stopping the test.
QByteArray ReadAll(const std::string& path)
{
    QFile file(Q(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A .kvx built here from the layout alone: index, info, signature block
// (placeholder at 324 + 584 + 4) and `frames` as section 2, signed with
// `signer` when it holds a key.
QByteArray BuildKvx(DigitalSignature& signer, const QByteArray& frames, bool withSignatureBlock = true)
{
    // Index and info are reserved as 908 zero bytes first, because the index needs section ends
    // that are known only once the block and the frames have been appended.
    QByteArray file(static_cast<int>(Corvane::Kvx::IndexSize + Corvane::Kvx::InfoSize), '\0');
    const int64_t signatureStart = file.size();
    const QByteArray der = signer.getDerData();
    if (withSignatureBlock) {
        // The stream appends straight to `file`, and its scope ends before the size is taken as
        // framesStart. Block layout from 908: length (4 bytes), signature (256, from 912),
        // certificate length (4, at 1168), certificate DER (from 1172).
        QDataStream block(&file, QIODevice::Append);
        block.setByteOrder(QDataStream::BigEndian);
        block << qint32(Corvane::Kvx::SignatureSize);
        // writeRawData adds no length prefix, unlike streaming a QByteArray with <<, so the two
        // lengths are written explicitly around the raw bytes.
        block.writeRawData(QByteArray(Corvane::Kvx::SignatureSize, '\0').constData(), Corvane::Kvx::SignatureSize);
        block << qint32(der.size());
        block.writeRawData(der.constData(), der.size());
    }
    const int64_t framesStart = file.size();
    file.append(frames);
    QByteArray index;
    QDataStream out(&index, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    // The casts fix the field widths: a 4-byte count, then 20 bytes per entry (4-byte id, 8-byte
    // start, 8-byte end). An end is the offset just past the section, so one section's end can
    // equal the next one's start. Three entries fill 4 + 3 * 20 = 64 bytes of the 324.
    out << qint32(withSignatureBlock ? 3 : 2) << qint32(1) << qint64(324) << qint64(908);
    out << qint32(2) << qint64(framesStart) << qint64(file.size());
    if (withSignatureBlock)
        out << qint32(7) << qint64(signatureStart) << qint64(framesStart);
    // Replaces as many bytes as it writes, so no offset moves and the unused entries stay zero. It
    // has to come before signing, since the signature covers the index too.
    file.replace(0, index.size(), index);
    if (withSignatureBlock) {
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        // The second argument is the placeholder's offset, 908 + 4 = 912. The signature cannot
        // cover its own bytes, so these 256 are left out of what is signed, while both length
        // fields and the certificate are included.
        const QByteArray signature = signer.createSignature(buffer, signatureStart + 4);
        if (signature.size() == Corvane::Kvx::SignatureSize)
            file.replace(static_cast<int>(signatureStart + 4), signature.size(), signature);
    }
    return file;
}

// Each test gets its own directory, certificate and foreign signer, so nothing a test writes or
// damages reaches another.
class SignatureVerifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The installation's certificate, made at first need.
        m_location = SigningCertificate::LocationIn(Q(m_dir.path()), Q(m_dir.file("data")));
        // Ensure comes first because it creates the files and hands out the password that
        // OpenPfxFile needs on the next line. A failed ASSERT in SetUp keeps the test body from
        // running with half-made signers.
        ASSERT_TRUE(SigningCertificate::Ensure(m_location, &m_password));
        ASSERT_EQ(m_own.OpenPfxFile(m_password, m_location.pfxPath), 0);
        // A foreign signer, made by the openssl tool.
        const std::string foreign = m_dir.file("foreign.pfx");
        // The && chain returns non-zero if any step fails. -nodes leaves the intermediate key file
        // without a passphrase, so no prompt can block the test; "other" protects the resulting
        // .pfx.
        ASSERT_EQ(RunCommand("cd '" + m_dir.path()
                             + "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout f.key -out f.crt -days 2"
                               " -subj /CN=other -batch >/dev/null 2>&1 && openssl pkcs12 -export -inkey f.key"
                               " -in f.crt -out foreign.pfx -passout pass:other"),
                  0);
        ASSERT_EQ(m_foreign.OpenPfxFile(QStringLiteral("other"), Q(foreign)), 0);
    }

    // Writes `content` under `name` and checks it with a new verifier, so neither a loaded
    // certificate nor a stored result carries over from one case to the next. The name matters,
    // because the extension decides whether the file is checked at all.
    int32_t Verify(const QByteArray& content, const std::string& name = "Export.kvx")
    {
        CorvaneTest::WriteFile(m_dir.file(name), content.toStdString());
        SignatureVerifier verifier;
        const QString cer = m_location.cerPath;
        // The source reads the .cer when the verifier asks for it, not when it is set. The path is
        // captured by value, so the lambda does not depend on the fixture.
        verifier.setTrustedCertificateSource([cer] {
            QFile file(cer);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        });
        return verifier.verifyFile(Q(m_dir.file(name)));
    }

    TempDir m_dir;
    SigningCertificate::Location m_location;
    QString m_password;
    DigitalSignature m_own;
    DigitalSignature m_foreign;
};

TEST_F(SignatureVerifierTest, CertificateIsMadeOnceOwnerOnlyWithItsPublicPartBeside)
{
    struct stat info {};
    ASSERT_EQ(::stat(m_location.pfxPath.toUtf8().constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions: read
    // and write for the owner, nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(m_location.passwordPath.toUtf8().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadAll(m_location.cerPath.toStdString()), m_own.getDerData());
    // 256 bytes is a 2048-bit key, whose signatures fill the placeholder exactly.
    EXPECT_EQ(m_own.rsaSize(), 256);
    // A second need reads the same password; the key stays.
    QString again;
    // Compared byte by byte: a key made anew would change the .pfx even if the password stayed the
    // same.
    const QByteArray pfx = ReadAll(m_location.pfxPath.toStdString());
    ASSERT_TRUE(SigningCertificate::Ensure(m_location, &again));
    EXPECT_EQ(again, m_password);
    EXPECT_EQ(ReadAll(m_location.pfxPath.toStdString()), pfx);
}

// The program folder's certificate is used only while it is this data
// folder's: one another data folder made (its password elsewhere) could
// never sign, so the data folder makes its own and exports stay signed.
TEST(SigningCertificateLocation, TheProgramFolderOnlyWhileItsCertificateIsOurs)
{
    struct Case
    {
        const char* name;
        bool pfxInProgram;
        bool passwordInData;
        bool pfxInData;
        bool expectProgram;
    };
    // The program folder is expected in two situations: it holds no .pfx yet, or it holds one
    // while the data folder has the password and no .pfx of its own. The last row differs from
    // "ours" only in pfxInData, which shows that a .pfx in the data folder takes precedence.
    const Case cases[] = {
        {"no certificate yet", false, false, false, true},
        {"ours", true, true, false, true},
        {"another data folder's", true, false, false, false},
        // Made here because the program folder's was another's: the
        // password file now exists, the choice stays with the data folder.
        {"our own beside another's", true, true, true, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString program = QString::fromStdString(dir.file("program"));
        const QString data = QString::fromStdString(dir.file("data"));
        ASSERT_EQ(RunCommand("mkdir -p '" + dir.file("program/Cert") + "' '" + dir.file("data") + "'"), 0);
        if (c.pfxInProgram)
            CorvaneTest::WriteFile(dir.file("program/Cert/CorvaneViewerCert.pfx"), "key");
        if (c.passwordInData)
            CorvaneTest::WriteFile(dir.file("data/export_certificate.conf"), "secret\n");
        if (c.pfxInData) {
            ASSERT_EQ(RunCommand("mkdir -p '" + dir.file("data/Cert") + "'"), 0);
            CorvaneTest::WriteFile(dir.file("data/Cert/CorvaneViewerCert.pfx"), "key");
        }
        const SigningCertificate::Location chosen = SigningCertificate::ChooseLocation(program, data);
        const QString parent = c.expectProgram ? program : data;
        EXPECT_EQ(chosen.pfxPath, parent + QStringLiteral("/Cert/CorvaneViewerCert.pfx")) << c.name;
        EXPECT_EQ(chosen.cerPath, parent + QStringLiteral("/Cert/CorvaneViewerCert.cer")) << c.name;
        // The password is expected in the data folder whichever folder holds the certificate, so
        // the program folder does not receive it.
        EXPECT_EQ(chosen.passwordPath, data + QStringLiteral("/export_certificate.conf")) << c.name;
    }
}

// Separates the failures a caller may want to tell apart: -3 for a missing file, -4 for a wrong
// password, -5 for a file that opens but gives no usable key.
TEST_F(SignatureVerifierTest, OpenPfxFileCodes)
{
    CorvaneTest::WriteFile(m_dir.file("junk.pfx"), "not a pkcs12 file");
    std::string out;
    ASSERT_EQ(RunCommand("cd '" + m_dir.path()
                         + "' && openssl req -x509 -newkey rsa:1024 -nodes -keyout s.key -out s.crt -days 2"
                           " -subj /CN=small -batch >/dev/null 2>&1 && openssl pkcs12 -export -inkey s.key"
                           " -in s.crt -out small.pfx -passout pass:x"),
              0);
    const struct
    {
        QString password;
        std::string path;
        int expected;
    } cases[] = {
        {m_password, m_location.pfxPath.toStdString(), 0},
        {QStringLiteral("wrong"), m_location.pfxPath.toStdString(), -4},
        {m_password, m_dir.file("missing.pfx"), -3},
        {m_password, m_dir.file("junk.pfx"), -5},
        // The file keeps 256 bytes for a signature: a 1024-bit key cannot sign.
        {QStringLiteral("x"), m_dir.file("small.pfx"), -5},
    };
    for (const auto& c : cases) {
        // A new signer for each case, so a key loaded by the successful first row cannot make
        // isValid true in a later one.
        DigitalSignature signer;
        EXPECT_EQ(signer.OpenPfxFile(c.password, Q(c.path)), c.expected) << c.path;
        EXPECT_EQ(signer.isValid(), c.expected == 0) << c.path;
    }
}

// Has an independent implementation confirm the signature, since a mistake shared by
// createSignature and the verifier would pass all tests that use just those two. It also pins the
// format: RSA over SHA-256 of the file with the 256 placeholder bytes cut out, not zeroed.
TEST_F(SignatureVerifierTest, OpensslAgreesWithTheSignatureOverTheFileWithoutThePlaceholder)
{
    const QByteArray frames(5000, 'f');
    const QByteArray file = BuildKvx(m_own, frames);
    const int placeholder = 324 + 584 + 4;
    CorvaneTest::WriteFile(m_dir.file("content.bin"),
                           (file.left(placeholder) + file.mid(placeholder + 256)).toStdString());
    CorvaneTest::WriteFile(m_dir.file("sig.bin"), file.mid(placeholder, 256).toStdString());
    // The certificate as read from the file itself.
    const int derLength = qFromBigEndian<qint32>(file.constData() + placeholder + 256);
    // 260 is the 256 signature bytes plus the 4-byte certificate length, so the DER starts at 912
    // + 260 = 1172.
    CorvaneTest::WriteFile(m_dir.file("cert.der"), file.mid(placeholder + 260, derLength).toStdString());
    std::string out;
    ASSERT_EQ(RunCommand("cd '" + m_dir.path()
                             + "' && openssl x509 -inform DER -in cert.der -pubkey -noout > pub.pem"
                               " && openssl dgst -sha256 -verify pub.pem -signature sig.bin content.bin",
                         &out, true),
              0)
        << out;
    EXPECT_NE(out.find("Verified OK"), std::string::npos) << out;
}

// Separates "signed but not ours or altered" (5) from "not signed" (6). The foreign signer's file
// is consistent in itself and still gives 5, because its certificate is not the trusted one.
TEST_F(SignatureVerifierTest, ResultsOfSignedChangedForeignAndUnsignedFiles)
{
    const QByteArray good = BuildKvx(m_own, QByteArray(3000, 'v'));
    QByteArray flipped = good;
    // Frames start at 1172 plus the certificate's size, so offset 2000 lies in them for a
    // certificate of up to 828 bytes. Wherever it falls past 1172, the signature covers it.
    flipped[2000] = static_cast<char>(flipped[2000] ^ 0x01);
    QByteArray indexChanged = good;
    indexChanged[300] = 1; // beyond the used entries, still covered
    QByteArray placeholderZero = good;
    // A zeroed signature next to a present certificate counts as manipulated, not as unsigned;
    // otherwise wiping 256 bytes would turn 5 into the milder 6.
    placeholderZero.replace(912, 256, QByteArray(256, '\0'));
    QByteArray placeholderChanged = good;
    // Offset 1000 is byte 88 of the signature, which runs from 912 to 1167. The signed content is
    // unchanged here; only the signature no longer matches it.
    placeholderChanged[1000] = static_cast<char>(placeholderChanged[1000] ^ 0x10);
    DigitalSignature none;
    const struct
    {
        const char* name;
        QByteArray content;
        int32_t expected;
    } cases[] = {
        {"signed", good, 4},
        {"one frame byte flipped", flipped, 5},
        {"index byte changed", indexChanged, 5},
        {"placeholder left zero", placeholderZero, 5},
        {"signature itself changed", placeholderChanged, 5},
        {"foreign signer", BuildKvx(m_foreign, QByteArray(3000, 'v')), 5},
        {"no signature block", BuildKvx(none, QByteArray(3000, 'v'), false), 6},
        {"certificate failed to open", BuildKvx(none, QByteArray(3000, 'v')), 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Verify(c.content), c.expected) << c.name;
    // Restoring the flipped byte makes it authentic again.
    flipped[2000] = good[2000];
    EXPECT_EQ(Verify(flipped), 4);
}

// A signed export whose index or signature block no longer holds together
// was changed after it was written: "manipulated", never a crash; only a
// file that cannot be read at all, or is not a .kvx, stays unknown.
TEST_F(SignatureVerifierTest, DamagedFilesAreManipulatedNotCrashes)
{
    const QByteArray good = BuildKvx(m_own, QByteArray(3000, 'v'));
    // The offsets used below: 0 is the section count; the third entry starts at 4 + 40 = 44, with
    // its block start at 48 and end at 56; 908 is the signature length and 908 + 260 = 1168 the
    // certificate length.
    auto withInt = [&](int offset, qint32 value) {
        QByteArray copy = good;
        qToBigEndian(value, copy.data() + offset);
        return copy;
    };
    auto withLong = [&](int offset, qint64 value) {
        QByteArray copy = good;
        qToBigEndian(value, copy.data() + offset);
        return copy;
    };
    auto flipped = [&](int offset, char bits) {
        QByteArray copy = good;
        copy[offset] = static_cast<char>(copy[offset] ^ bits);
        return copy;
    };
    // The index has room for (324 - 4) / 20 = 16 entries, so 17 is the first count that cannot
    // fit. Count 0 is the one damaged value that gives 6, as the mark of an interrupted export.
    // Flipping 0x04 at 910 turns the length 0x0100 into 0x0500, that is 256 into 1280.
    const struct
    {
        const char* name;
        QByteArray content;
        int32_t expected;
    } cases[] = {
        {"interrupted (count 0)", withInt(0, 0), 6},
        {"count 17", withInt(0, 17), 5},
        {"count negative", withInt(0, -1), 5},
        {"count byte flipped", flipped(0, 0x40), 5},
        {"signature block past the file", withLong(4 + 40 + 12, 1 << 30), 5},
        {"signature block before the index end", withLong(4 + 40 + 4, 10), 5},
        {"signature length 4096", withInt(908, 4096), 5},
        {"signature length byte flipped", flipped(910, 0x04), 5},
        {"certificate length huge", withInt(908 + 260, 0x7fffffff), 5},
        {"certificate length negative", withInt(908 + 260, -5), 5},
        {"empty file", QByteArray(), 5},
        {"index cut short", good.left(30), 5},
        {"cut before the signature block", good.left(600), 5},
        {"cut inside the certificate", good.left(908 + 300), 5},
        {"cut inside the frames", good.left(good.size() - 1000), 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Verify(c.content), c.expected) << c.name;
    // The same bytes with another name: a foreign extension is refused with -1 before the content
    // counts, while a name without extension and an upper-case one are both checked.
    EXPECT_EQ(Verify(good, "Export.mkv"), -1);
    EXPECT_EQ(Verify(good, "Export"), 4);
    EXPECT_EQ(Verify(good, "EXPORT.KVX"), 4);
}

// A signature block ending far before it starts made the length check
// itself overflow (undefined behaviour); it reads as any block outside the
// file does.
TEST_F(SignatureVerifierTest, ASignatureBlockEndingBeforeItsStartIsOutsideTheFile)
{
    const QByteArray good = BuildKvx(m_own, QByteArray(3000, 'v'));
    auto withEnd = [&](qint64 end) {
        QByteArray copy = good;
        qToBigEndian(end, copy.data() + 4 + 40 + 12);
        return copy;
    };
    // The reference result comes from a block that ends beyond the file, so the loop checks that
    // both kinds of "outside" are treated alike without repeating the number.
    const int32_t outside = Verify(withEnd(1 << 30));
    EXPECT_NE(outside, SignatureVerifier::Authentic);
    // The block starts at 908. The minimum qint64 minus 908 does not fit in 64 bits, -1 is
    // negative without overflowing, and 400 is a valid file offset that still lies before the
    // start.
    for (const qint64 end : {std::numeric_limits<qint64>::min(), qint64(-1), qint64(400)})
        EXPECT_EQ(Verify(withEnd(end)), outside) << end;
}

// Covers the asynchronous path: startVerify queues a file, the worker checks it and emits
// verifyFinished, and results() keeps the outcome under the file's URL.
TEST_F(SignatureVerifierTest, QueuedChecksRunInOrderAndKeepResultsAboveZero)
{
    CorvaneTest::WriteFile(m_dir.file("a.kvx"), BuildKvx(m_own, QByteArray(3000, 'a')).toStdString());
    DigitalSignature none;
    CorvaneTest::WriteFile(m_dir.file("b.kvx"), BuildKvx(none, QByteArray(3000, 'b'), false).toStdString());
    SignatureVerifier verifier;
    const QString cer = m_location.cerPath;
    verifier.setTrustedCertificateSource([cer] {
        QFile file(cer);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    });
    // Collected on the worker thread as they are emitted.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Corvane::SignatureVerifyEventPtr> events;
    // With DirectConnection the lambda runs on the thread that emits. A queued connection would
    // need an event loop on this thread, and the test has none, so nothing would arrive. The mutex
    // is needed because this thread reads the same vector.
    QObject::connect(&verifier, &SignatureVerifier::verifyFinished, &verifier,
                     [&](const Corvane::SignatureVerifyEventPtr& event) {
                         std::lock_guard<std::mutex> lock(mutex);
                         events.push_back(event);
                         arrived.notify_all();
                     },
                     Qt::DirectConnection);
    // The predicate is tested under the lock before waiting, so events that arrived earlier still
    // count. After 20 seconds it returns false, and the test fails instead of hanging.
    auto waitFor = [&](size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(20), [&] { return events.size() >= count; });
    };
    verifier.startVerify(Q(m_dir.file("a.kvx")));
    verifier.startVerify(Q(m_dir.file("b.kvx")));
    verifier.startVerify(Q(m_dir.file("missing.kvx")));
    ASSERT_TRUE(waitFor(3));
    const QString urls[] = {QUrl::fromLocalFile(Q(m_dir.file("a.kvx"))).toString(),
                            QUrl::fromLocalFile(Q(m_dir.file("b.kvx"))).toString(),
                            QUrl::fromLocalFile(Q(m_dir.file("missing.kvx"))).toString()};
    // In the order queued. Reading `events` without the lock below is possible because all three
    // queued checks have reported by then.
    const int32_t expected[] = {4, 6, -1};
    for (int i = 0; i < 3; ++i) {
        const auto event = events[static_cast<size_t>(i)];
        ASSERT_TRUE(event);
        EXPECT_EQ(event->event()->EventTypeId(), 10042);
        EXPECT_EQ(QString::fromStdString(event->event()->filePath), urls[i]);
        EXPECT_EQ(event->event()->result, expected[i]);
    }
    auto results = verifier.results();
    // Three checks but two entries: 4 and 6 are kept, while the -1 of the missing file is not
    // stored.
    EXPECT_EQ(results.size(), 2);
    EXPECT_EQ(results.value(urls[0]), 4);
    // Results are cancelled by URL, not by the path given to startVerify.
    verifier.cancelVerify(urls[0]);
    results = verifier.results();
    EXPECT_FALSE(results.contains(urls[0]));
    // After stop a signed file ends -1 and leaves no entry.
    verifier.stop();
    // The request is still answered with an event, so a caller waiting for one is not left
    // hanging. The entry for this URL was removed above, so finding one afterwards would mean the
    // -1 had been stored.
    verifier.startVerify(Q(m_dir.file("a.kvx")));
    ASSERT_TRUE(waitFor(4));
    EXPECT_EQ(events[3]->event()->result, -1);
    EXPECT_FALSE(verifier.results().contains(urls[0]));
}

TEST_F(SignatureVerifierTest, WithoutATrustedCertificateSignedFilesAreUnknown)
{
    CorvaneTest::WriteFile(m_dir.file("a.kvx"), BuildKvx(m_own, QByteArray(3000, 'a')).toStdString());
    SignatureVerifier verifier;
    // An empty array stands for "no certificate yet". The signature may be sound, but there is
    // nothing to compare its certificate with, so the result is 0 and not 5.
    verifier.setTrustedCertificateSource([] { return QByteArray(); });
    EXPECT_EQ(verifier.verifyFile(Q(m_dir.file("a.kvx"))), 0);
}

// A file checked before the installation's first export made its
// certificate: once the certificate is there, the next check finds it.
TEST_F(SignatureVerifierTest, TheTrustedCertificateIsLoadedOnceItExists)
{
    CorvaneTest::WriteFile(m_dir.file("a.kvx"), BuildKvx(m_own, QByteArray(3000, 'a')).toStdString());
    SignatureVerifier verifier;
    const QString cer = m_location.cerPath;
    int asked = 0;
    bool made = false;
    verifier.setTrustedCertificateSource([&] {
        ++asked;
        if (!made)
            return QByteArray();
        QFile file(cer);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    });
    EXPECT_EQ(verifier.verifyFile(Q(m_dir.file("a.kvx"))), 0);
    EXPECT_EQ(verifier.verifyFile(Q(m_dir.file("a.kvx"))), 0);
    made = true;
    EXPECT_EQ(verifier.verifyFile(Q(m_dir.file("a.kvx"))), 4);
    EXPECT_EQ(verifier.verifyFile(Q(m_dir.file("a.kvx"))), 4);
    // Checks one and two ask and get nothing, the third asks and gets the certificate, and the
    // fourth uses the one already held: three questions for four checks. An empty answer must not
    // be remembered, or the third check would still give 0.
    EXPECT_EQ(asked, 3); // kept once it was there
}

} // namespace
