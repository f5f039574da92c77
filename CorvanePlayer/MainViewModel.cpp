#include "MainViewModel.h"

#include "DecoderManager/DecoderManager.h"
#include "SignatureVerifier/SignatureVerifier.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QUrl>

#include <cstdint>

namespace Corvane::Player {

namespace {
// A DER certificate is a few kilobytes; anything larger is not one.
constexpr qint64 kMaxCertificateSize = 64 * 1024;
} // namespace

MainViewModel::MainViewModel(QObject* parent)
    : QObject(parent)
{
    qDebug() << "MainViewModel()";
    m_verifier = new SignatureVerifier(this);
    m_verifier->setTrustedCertificateSource(
        [] { return trustedCertificate(QCoreApplication::applicationDirPath()); });
}

MainViewModel::~MainViewModel()
{
    qDebug() << "~MainViewModel()";
    if (m_verifier)
        m_verifier->stop();
}

MainViewModel* MainViewModel::getInstance()
{
    static MainViewModel instance;
    return &instance;
}

QByteArray MainViewModel::trustedCertificate(const QString& programFolder)
{
    QFile file(programFolder + QStringLiteral("/Cert/CorvaneViewerCert.cer"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kMaxCertificateSize);
}

void MainViewModel::openSourceLicense()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/OpenSourceLicense_CorvanePlayer.txt");
    if (QFileInfo::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void MainViewModel::setUseHwDecoding(bool useHwDecoding)
{
    if (Media::DecoderManager* decoders = Media::DecoderManager::instance())
        decoders->setUseHardwareDecoding(useHwDecoding);
}

QString MainViewModel::verifyNotice(int result) const
{
    if (result > 0)
        return QCoreApplication::translate("CorvaneLinguist", "Verification finished.");
    if (result == SignatureVerifier::NoTrustedKey)
        return QCoreApplication::translate(
            "CorvaneLinguist", "This file cannot be verified here: no trusted certificate was found beside the player.");
    return QCoreApplication::translate("CorvaneLinguist", "The file could not be read for verification.");
}

void MainViewModel::checkVerifyResult(QString filePath)
{
    if (!m_verifier)
        return;
    const QMap<QString, int32_t> results = m_verifier->results();
    const auto found = results.constFind(filePath);
    emit verifyResultChecked(filePath, found != results.constEnd() ? int(found.value()) : kNoResult);
}

} // namespace Corvane::Player
