// "Verify" on exports in the local-file branch, through the bridge's own
// signature verifier and real files: Verifying, then the check's result.

#include "TreeTestSupport.h"

#include <BridgeTreeSignatureVerifier.h>

#include <Media/VideoSourceFrame.h>
#include <MediaWriter/KvxFileOutContext.h>
#include <MediaWriter/KvxFileParam.h>
#include <SignatureVerifier/SignatureVerifier.h>
#include <SignatureVerifier/SigningCertificate.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <string>

using namespace TreeTest;

namespace {

using Corvane::SigningCertificate;
using Corvane::Media::KvxFileOutContext;
using Corvane::Media::KvxFileParam;
using Corvane::Media::VideoSourceFrame;

// Writes real export files, lets the bridge's verifier check them and follows the status of their
// nodes in the tree. SetUp creates a signing certificate; Export signs with its private part,
// while the verifier reads the public part through ReadAll, which gives empty bytes if the file
// can't be opened. The test covers an intact signed file, an unsigned one and one altered after
// signing.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ResourceTreeVerifyExportsTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(m_certificates.isValid());
        m_location = SigningCertificate::LocationIn(m_certificates.path(), m_certificates.filePath("data"));
        // Fills m_password, which Export needs to open the pfx file, so this has to come before
        // the first export.
        ASSERT_TRUE(SigningCertificate::Ensure(m_location, &m_password));
        const QString cer = m_location.cerPath;
        // The lambda holds its own copy of the path and reads the file whenever it is called.
        m_bridge->Verifier()->setTrustedCertificateSource([cer] { return ReadAll(cer); });
        m_bridge->Settings()->setLocalRecordingPath(m_folder.path());
    }

    // Writes a two-second export named `name` in the recording folder.
    void Export(const QString& name, bool sign)
    {
        KvxFileParam param;
        param.useDigitalSignature = sign;
        param.certificatePath = m_location.pfxPath;
        param.certificatePassword = m_password;
        KvxFileOutContext context;
        context.setFileParam(m_folder.path(), QStringLiteral("Work.kvx"), param);
        ASSERT_TRUE(context.InitializeFile());
        // 50 frames 40 ms apart make the two seconds. Frames 0 and 25 get type 1, the others type
        // 2, so each second starts with a type 1 frame.
        for (int i = 0; i < 50; ++i) {
            const std::string payload(200, static_cast<char>('a' + i % 26));
            auto frame = std::make_shared<VideoSourceFrame>(reinterpret_cast<const uint8_t*>(payload.data()),
                                                            payload.size());
            frame->timestampMsec = 1709640125000 + i * 40;
            frame->frameType = i % 25 == 0 ? 1 : 2;
            frame->videoCodec = 2;
            ASSERT_TRUE(context.WriteFrame(frame));
        }
        context.CloseFile();
        // The writer chooses the final path itself, so it is asked for it after closing.
        // QFile::rename does not overwrite, so each call needs a new name.
        ASSERT_TRUE(QFile::rename(context.lastFilePath(), m_folder.filePath(name)));
    }

    QString Key(const QString& name) const { return QUrl::fromLocalFile(m_folder.filePath(name)).toString(); }

    QTemporaryDir m_folder;
    // Separate from m_folder, so that the certificate files don't land in the folder the tree
    // lists.
    QTemporaryDir m_certificates;
    SigningCertificate::Location m_location;
    QString m_password;
};

TEST_F(ResourceTreeVerifyExportsTest, VerifyShowsVerifyingThenTheResultOfTheCheck)
{
    Export(QStringLiteral("signed.kvx"), true);
    Export(QStringLiteral("unsigned.kvx"), false);
    Export(QStringLiteral("changed.kvx"), true);
    {
        // One frame byte flipped, well after the signature block.
        QFile file(m_folder.filePath(QStringLiteral("changed.kvx")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(file.size() - 300));
        char byte = 0;
        ASSERT_TRUE(file.getChar(&byte));
        // getChar moved the position on by one, so it is set back to overwrite the same byte. The
        // XOR with 1 always changes the value and leaves the file size as it was.
        ASSERT_TRUE(file.seek(file.size() - 300));
        ASSERT_TRUE(file.putChar(static_cast<char>(byte ^ 1)));
    }
    BridgeTreeSignatureVerifier verifier(m_bridge->Verifier());
    ResourceTreeModel& model = MakeModel();
    model.setSignatureVerifier(&verifier);
    model.reloadFileItems();

    // Expected final statuses: 4 for the intact signature, 6 for no signature, 5 for content that
    // no longer matches it.
    const struct
    {
        const char* name;
        int result;
    } cases[] = {{"signed.kvx", 4}, {"unsigned.kvx", 6}, {"changed.kvx", 5}};
    QStringList keys;
    for (const auto& c : cases)
        keys.append(Key(QString::fromUtf8(c.name)));
    model.verifySignature(keys);
    // Status 7 means the check is running. It must be there as soon as verifySignature returns, so
    // look at all three nodes before WaitFor gives results a chance to arrive.
    for (const QString& key : keys) {
        ASSERT_NE(model.findItem(key), nullptr) << key.toStdString();
        EXPECT_EQ(model.findItem(key)->itemInfo()->itemStatus(), 7) << key.toStdString();
    }
    for (const auto& c : cases) {
        const QString key = Key(QString::fromUtf8(c.name));
        EXPECT_TRUE(BridgeTest::WaitFor([&] { return model.findItem(key)->itemInfo()->itemStatus() != 7; }))
            << c.name;
        EXPECT_EQ(model.findItem(key)->itemInfo()->itemStatus(), c.result) << c.name;
        // The verifier must keep the same result under the same key as the tree node.
        EXPECT_EQ(verifier.results().value(key), c.result) << c.name;
    }
}

} // namespace
