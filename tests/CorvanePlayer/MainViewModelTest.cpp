/*
 * Checks the player's main view model against temporary folders and exports written for the test.
 * A verification runs through the model's own verifier and fills a result store keyed by URL text,
 * which checkVerifyResult looks up and answers by signal. That needs a fixed order: the signing
 * certificate first, then the export signed with it, then the trusted-certificate source, then
 * startVerify. The other tests cover the certificate lookup, the decoder switch, the fixed rights
 * and the notice texts.
 */
#include "MainViewModel.h"

#include "DecoderManager/DecoderManager.h"
#include "DummyLoginViewModel.h"
#include "DummyUserGroupModel.h"
#include "PlayerTestSupport.h"
#include "SignatureVerifier/SignatureVerifier.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

using namespace Corvane::Player;
using PlayerTest::ExportKind;

TEST(MainViewModelTest, CheckVerifyResultAnswersTheStoredResultOrNormal)
{
    QTemporaryDir folder;
    QTemporaryDir certificates;
    ASSERT_TRUE(folder.isValid() && certificates.isValid());
    // The same folder plays the program folder for trustedCertificate below, so the export is
    // checked against the certificate it was signed with.
    const auto location = Corvane::SigningCertificate::LocationIn(certificates.path(), certificates.filePath("data"));
    QString password;
    ASSERT_TRUE(Corvane::SigningCertificate::Ensure(location, &password));
    ASSERT_TRUE(PlayerTest::WriteExport(folder.path(), QStringLiteral("good.kvx"), ExportKind::Signed, location, password));

    MainViewModel model;
    ASSERT_NE(model.signatureVerifier(), nullptr);
    // The player trusts the certificate below its program folder.
    model.signatureVerifier()->setTrustedCertificateSource(
        [&] { return MainViewModel::trustedCertificate(certificates.path()); });
    const QString good = folder.filePath(QStringLiteral("good.kvx"));
    // startVerify takes a local path, while the stored result is looked up by URL text; hence the
    // first case wraps the same file in fromLocalFile.
    model.signatureVerifier()->startVerify(good);
    ASSERT_TRUE(PlayerTest::WaitFor([&] { return !model.signatureVerifier()->results().isEmpty(); }));

    QSignalSpy answers(&model, &MainViewModel::verifyResultChecked);
    const struct
    {
        QString path;
        // 4 is the stored result of the signed export; 1 is the answer where nothing is stored
        // under that text.
        int result;
    } cases[] = {
        {QUrl::fromLocalFile(good).toString(), 4},
        {QUrl::fromLocalFile(folder.filePath(QStringLiteral("never.kvx"))).toString(), 1},
        {QUrl::fromLocalFile(folder.filePath(QStringLiteral("picture.png"))).toString(), 1},
        // A local path is not the URL text the tree hands out.
        {QDir::toNativeSeparators(good).replace(QLatin1Char('/'), QLatin1Char('\\')), 1},
    };
    for (const auto& c : cases) {
        model.checkVerifyResult(c.path);
        // The answer must arrive during the call itself, as no events are processed before this
        // count.
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers.first().at(0).toString(), c.path);
        EXPECT_EQ(answers.first().at(1).toInt(), c.result) << c.path.toStdString();
        answers.clear();
    }
}

TEST(MainViewModelTest, TrustedCertificateIsReadBelowTheProgramFolderOnly)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    EXPECT_TRUE(MainViewModel::trustedCertificate(program.path()).isEmpty());
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Cert")));
    QFile file(program.filePath(QStringLiteral("Cert/CorvaneViewerCert.cer")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file far larger than any certificate is read up to the bound only.
    file.write(QByteArray(1024 * 1024, 'x'));
    // Closing flushes the buffered bytes, so the read below meets the whole 1 MiB and stops at
    // 65536 bytes.
    file.close();
    EXPECT_EQ(MainViewModel::trustedCertificate(program.path()).size(), 64 * 1024);
}

TEST(MainViewModelTest, HardwareDecodingSwitchReachesTheDecoderManager)
{
    MainViewModel model;
    // The decoder manager is a shared instance, so the switch outlives this model; the test leaves
    // it off.
    Corvane::Media::DecoderManager* decoders = Corvane::Media::DecoderManager::instance();
    model.setUseHwDecoding(true);
    EXPECT_TRUE(decoders->useHardwareDecoding());
    model.setUseHwDecoding(false);
    EXPECT_FALSE(decoders->useHardwareDecoding());
}

TEST(MainViewModelTest, DummyModelsGiveTheFixedRights)
{
    DummyUserGroupModel rights;
    DummyLoginViewModel login;
    EXPECT_FALSE(rights.property("exportVideo").toBool());
    EXPECT_TRUE(rights.property("playback").toBool());
    EXPECT_FALSE(rights.property("isAdmin").toBool());
    EXPECT_FALSE(rights.property("mic").toBool());
    EXPECT_FALSE(login.property("logout").toBool());
    EXPECT_EQ(login.property("loginId").toString(), QString());
}

// A check that could not be made says why in the window: a player without
// the trusted certificate beside it cannot tell a signed file's origin.
TEST(MainViewModelTest, AFailedCheckSaysWhy)
{
    MainViewModel model;
    const struct
    {
        int result;
        const char* text;
    } cases[] = {
        {4, "Verification finished."},
        {5, "Verification finished."},
        {6, "Verification finished."},
        {0, "This file cannot be verified here: no trusted certificate was found beside the player."},
        {-1, "The file could not be read for verification."},
    };
    // Results 4, 5 and 6 share one text because the check was completed, whatever it found; 0 and
    // -1 mean that no verdict was reached.
    for (const auto& c : cases)
        EXPECT_EQ(model.verifyNotice(c.result).toStdString(), c.text) << c.result;
}
