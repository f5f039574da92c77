// The viewer's own update: the installer's download with its progress and
// retries, and the hand-over to the installer command.

#include "SystemMaintenanceViewModel.h"

#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceManager.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <Settings/QLocalSettings.h>
#include <Settings/SettingsFileGuard.h>
#include <Update/UpdateServerRequest.h>
#include <Utility/PathUtility.h>
#include <Utility/VersionManager.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <memory>

namespace Corvane::Viewer {

namespace {

// The program's own context: a plain tr() in a member would look the text
// up under the class's name, which holds no translation.
QString translated(const char* text)
{
    return QCoreApplication::translate("CorvaneLinguist", text);
}

QByteArray firstHardwareAddress()
{
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack) || interface.hardwareAddress().isEmpty())
            continue;
        return interface.hardwareAddress().toLatin1();
    }
    return {};
}

} // namespace

QString SystemMaintenanceViewModel::installerCommand() const
{
    // Read from the settings file when needed: only an administrator of
    // this computer sets it there, and the local settings keep keys they do
    // not know when they save.
    if (!m_bridge || !m_bridge->Settings())
        return {};
    const QString path = m_bridge->Settings()->filePath();
    // Qt would deserialise a hostile stored value here too; the settings'
    // own reads move such a file aside.
    if (!Corvane::SettingsFileGuard({QByteArrayLiteral("QList<QStringList>")}).fileProblem(path).isEmpty())
        return {};
    const QSettings file(path, QSettings::IniFormat);
    return file.value(QLatin1String(kInstallerCommandKey)).toString().trimmed();
}

void SystemMaintenanceViewModel::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void SystemMaintenanceViewModel::giveUp()
{
    setNeedUpdate(true);
    releaseReply();
    if (m_updateprogress.toInt() != 0)
        setUpdateprogress(0);
    setUpdateresult(false);
}

void SystemMaintenanceViewModel::startUpdate(int retryCount)
{
    if (m_reply && m_reply->isRunning()) {
        CLOG_INFO(LogTag::None, "SystemMaintenanceViewModel::startUpdate isRunning status");
        return;
    }
    if (retryCount == 0)
        m_retryCount = 0;
    if (retryCount >= kGiveUpAttempt) {
        giveUp();
        return;
    }
    setNeedUpdate(false);

    QString fileName, address;
    if (m_bridge)
        m_bridge->getViewerUpdateInfo(fileName, address);
    const QUrl url(address);
    // The name comes from the server: it must stay in the documents folder.
    if (!UpdateServerRequest::IsPlainFileName(fileName) || !UpdateServerRequest::IsAllowed(url)) {
        CLOG_ERROR(LogTag::None, "SystemMaintenanceViewModel::startUpdate unusable update information {} {}",
                   fileName.toStdString(), address.toStdString());
        giveUp();
        return;
    }
    const QString folder = GetAppDocumentsPath();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/") + fileName;
    // A file left by an earlier attempt goes first, so the new one is made
    // with owner-only rights from its first byte.
    QFile::remove(path);
    m_file = std::make_unique<QFile>(path);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        CLOG_ERROR(LogTag::None, "SystemMaintenanceViewModel::openFileForWrite() failed");
        m_file.reset();
        giveUp();
        return;
    }
    m_downloadFilePath = path;
    m_written = 0;
    m_announced = -1;
    m_overrun = false;

    const QString caFile = m_bridge && m_bridge->Settings() ? m_bridge->Settings()->extraTrustedCaFile() : QString();
    QNetworkRequest request = UpdateServerRequest::Make(url, caFile);
    if (Corvane::VersionManager::Instance()->z4Support())
        request.setRawHeader(QByteArrayLiteral("CustomX: "), firstHardwareAddress());
    m_reply = m_network.get(request);
    CLOG_INFO(LogTag::None, "SystemMaintenanceViewModel::startUpdate attempt {} {}", m_retryCount,
              url.toString().toStdString());
    connect(m_reply, &QNetworkReply::finished, this, &SystemMaintenanceViewModel::httpFinished);
    connect(m_reply, &QIODevice::readyRead, this, &SystemMaintenanceViewModel::httpReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &SystemMaintenanceViewModel::networkReplyProgress);
}

void SystemMaintenanceViewModel::httpReadyRead()
{
    if (!m_file || !m_reply)
        return;
    if (m_announced < 0) {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_announced = length.isValid() ? length.toLongLong() : -1;
    }
    QByteArray data = m_reply->readAll();
    // Never more than the server announced: a body that runs on is no
    // installer we asked for.
    if (m_announced >= 0 && m_written + data.size() > m_announced) {
        data.truncate(static_cast<int>(m_announced - m_written));
        m_overrun = true;
    }
    if (m_file->write(data) != data.size())
        m_overrun = true;
    m_written += data.size();
    if (m_overrun)
        m_reply->abort();
}

void SystemMaintenanceViewModel::networkReplyProgress(qlonglong bytesRead, qlonglong totalBytes)
{
    if (totalBytes < 10001)
        return;
    const qlonglong percent = bytesRead * 100 / totalBytes;
    if (m_updateprogress.toLongLong() != percent)
        setUpdateprogress(static_cast<int>(percent));
}

void SystemMaintenanceViewModel::httpFinished()
{
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    const QNetworkReply::NetworkError error = reply->error();
    releaseReply();

    if (error != QNetworkReply::NoError && !m_overrun) {
        CLOG_ERROR(LogTag::None, "SystemMaintenanceViewModel::httpFinished() m_reply->error() {}",
                   static_cast<int>(error));
        m_network.clearAccessCache();
        m_network.clearConnectionCache();
        QTimer::singleShot(m_retryInterval, this, [this] { startUpdate(++m_retryCount); });
        return;
    }
    const bool whole = !m_overrun && m_updateprogress.toInt() == 100 && m_announced > 0 && m_written == m_announced;
    if (!whole) {
        // Short, unannounced, too small or overlong: no installer to hand on.
        CLOG_ERROR(LogTag::None, "SystemMaintenanceViewModel::httpFinished() incomplete download {} of {}",
                   m_written, m_announced);
        QFile::remove(m_downloadFilePath);
        giveUp();
        return;
    }
    handOver();
}

void SystemMaintenanceViewModel::handOver()
{
    const QString command = installerCommand();
    const QString shownPath = QDir::toNativeSeparators(m_downloadFilePath);
    if (command.isEmpty()) {
        CLOG_INFO(LogTag::None, "SystemMaintenanceViewModel::httpFinished() no installer command; kept {}",
                  m_downloadFilePath.toStdString());
        setNeedUpdate(true);
        emit showMessageBox(translated("Update"),
                            translated("The new version was downloaded. Install it from this file:"), false, shownPath);
        return;
    }
    if (!QProcess::startDetached(command, {m_downloadFilePath})) {
        CLOG_ERROR(LogTag::None, "SystemMaintenanceViewModel::httpFinished() the installer command did not start");
        setNeedUpdate(true);
        setUpdateresult(false);
        return;
    }
    if (m_bridge)
        m_bridge->RequestToCoreService(&Core::ICoreService::UpdateSoftwareService, this,
                                       std::make_shared<Core::UpdateSoftwareServiceRequest>());
    CLOG_INFO(LogTag::None, "before exitProgram");
    emit exitProgram(false);
}

} // namespace Corvane::Viewer
