/*
 * Fetches the information file from the update server and takes the newest version and installer
 * address from it. checkUpdate starts the transfer, httpReadyRead appends the data to a ".part"
 * file, and the finished handler renames that file, parses it and announces a newer version. A
 * non-null m_reply marks a running check and holds off the next one. Each way out of the finished
 * handler leaves m_reply and the download file ready for another check.
 */
#include "QViewerUpdateManager.h"

#include "UpdateServerRequest.h"

#include <Log.h>
#include <Utility/PathUtility.h>

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QStringList>
#include <QUrl>

using Corvane::LogTag::QServiceManager;

QViewerUpdateManager::QViewerUpdateManager(QPointer<Corvane::QLocalSettings> settings, QObject* parent)
    : QUpdateManager(std::move(settings), parent)
    , m_timeout(UpdateServerRequest::DefaultTimeout)
{
    CLOG_INFO(QServiceManager, "QViewerUpdateManager:QViewerUpdateManager");
}

QViewerUpdateManager::~QViewerUpdateManager()
{
    if (m_reply) {
        // abort() emits finished at once, which would run the handler on an object being
        // destroyed, so the signals are cut first.
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
    discardDownload();
}

QString QViewerUpdateManager::getFilePath()
{
    return m_installerUrl;
}

// Drops the temporary file, if there is one. The empty name stands for "no download", so a
// repeated call touches nothing on disk.
void QViewerUpdateManager::discardDownload()
{
    if (m_downloadFile.isOpen())
        m_downloadFile.close();
    if (!m_downloadFile.fileName().isEmpty())
        m_downloadFile.remove();
    m_downloadFile.setFileName(QString());
}

// With step 1 the line "1,4.2.0_7,setup.exe" gives version "4.2.0_7" and installer "setup.exe".
// The step is compared as text, so "01" does not match, and blanks around a comma stay part of the
// field.
QViewerUpdateManager::InstallerRecord QViewerUpdateManager::FindInstaller(const QByteArray& infoFile, int step)
{
    InstallerRecord record;
    const QString stepText = QString::number(step);
    for (const QByteArray& raw : infoFile.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        CLOG_DEBUG(QServiceManager, "infoFileDownloadFinishedStartAnalyze {}", line.toStdString());
        const QStringList fields = line.split(QLatin1Char(','));
        // A matching line without a version and a plain installer name is
        // no record: the installer lands in the data folder under that name.
        if (fields.size() < 3 || fields[0] != stepText || !UpdateServerRequest::IsPlainFileName(fields[2]))
            continue;
        record.found = true;
        record.version = fields[1];
        record.installer = fields[2];
        break;
    }
    return record;
}

void QViewerUpdateManager::checkUpdate()
{
    CLOG_DEBUG(QServiceManager, "QViewerUpdateManager::checkUpdate()");
    if (m_reply) // the previous check is still waiting for the server
        return;
    const QUrl url(m_serverUrl + m_infoFileName);
    // The name is joined both to the server address and to the data folder, so it must not lead
    // out of that folder.
    if (!UpdateServerRequest::IsPlainFileName(m_infoFileName) || !UpdateServerRequest::IsAllowed(url)) {
        CLOG_WARN(QServiceManager, "QViewerUpdateManager::checkUpdate() - not an https address of a file: {}",
                  url.toDisplayString().toStdString());
        return;
    }
    const QString folder = Corvane::GetAppDocumentsPath();
    QDir().mkpath(folder);
    m_targetPath = folder + QLatin1Char('/') + m_infoFileName;
    discardDownload();
    // The copy from an earlier check stays untouched until the new one is complete.
    m_downloadFile.setFileName(m_targetPath + QStringLiteral(".part"));
    // ReadWrite does not truncate: bytes left by an interrupted run would survive behind a shorter
    // new file and count in its size.
    m_downloadFile.remove();
    if (!m_downloadFile.open(QIODevice::ReadWrite)) {
        m_downloadFile.setFileName(QString());
        return;
    }
    m_oversize = false;
    CLOG_DEBUG(QServiceManager, "QViewerUpdateManager::checkUpdate() serverUrl : {}", url.toString().toStdString());
    m_reply = m_networkManager.get(UpdateServerRequest::Make(url, caFile(), m_timeout));
    connect(m_reply, &QIODevice::readyRead, this, &QViewerUpdateManager::httpReadyRead);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &QViewerUpdateManager::networkError);
    connect(m_reply, &QNetworkReply::finished, this, &QViewerUpdateManager::infoFileDownloadFinishedStartAnalyze);
}

void QViewerUpdateManager::httpReadyRead()
{
    CLOG_DEBUG(QServiceManager, "void QViewerUpdateManager::httpReadyRead()");
    if (!m_reply || !m_downloadFile.isOpen())
        return;
    const QByteArray chunk = m_reply->readAll();
    // Tested before writing, so the file never grows past the cap; exactly 1048576 bytes still
    // pass.
    if (m_downloadFile.size() + chunk.size() > UpdateServerRequest::MaxInfoFileBytes) {
        // Set before abort(), because abort() emits finished at once and the handler reads this
        // flag. The handler also clears m_reply, so nothing may use it afterwards.
        m_oversize = true;
        m_reply->abort();
        return;
    }
    m_downloadFile.write(chunk);
}

// Only logs; finished follows an error, and its handler does the cleaning up.
void QViewerUpdateManager::networkError(QNetworkReply::NetworkError code)
{
    CLOG_DEBUG(QServiceManager, "void QViewerUpdateManager::networkError() errorCode={}", static_cast<int>(code));
}

void QViewerUpdateManager::infoFileDownloadFinishedStartAnalyze()
{
    qDebug() << "QViewerUpdateManager::infoFileDownloadFinishedStartAnalyze";
    QNetworkReply* reply = m_reply;
    // Cleared before any return, so that the next checkUpdate is not held off by this reply.
    m_reply.clear();
    if (!reply)
        return;
    // The reply is still emitting its signal here, so it must not be deleted directly.
    reply->deleteLater();
    const bool failed = reply->error() != QNetworkReply::NoError || m_oversize;
    if (failed || m_downloadFile.size() == 0) {
        qDebug() << "QViewerUpdateManager::file size zero";
        if (failed)
            qDebug() << "QViewerUpdateManager::reply->error()";
        discardDownload();
        return;
    }
    m_downloadFile.close();
    // QFile::rename does not overwrite an existing file, so the previous copy has to go first.
    QFile::remove(m_targetPath);
    if (!m_downloadFile.rename(m_targetPath)) {
        discardDownload();
        return;
    }
    // The object now carries the final name; without this reset the next discardDownload would
    // delete the finished file.
    m_downloadFile.setFileName(QString());

    QFile file(m_targetPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const InstallerRecord record = FindInstaller(file.read(UpdateServerRequest::MaxInfoFileBytes), m_step);
    // Without a matching record the values of an earlier check stay, and the comparison below uses
    // them again.
    if (record.found) {
        m_newestVersion = record.version;
        m_installerFileName = record.installer;
        m_installerUrl = m_serverUrl + record.installer;
    }
    CLOG_DEBUG(QServiceManager, "QViewerUpdateManager newest version:{} installer:{}", m_newestVersion.toStdString(),
               m_installerUrl.toStdString());
    m_updateAvailable = isNewerVersion(m_newestVersion);
    showSystemUpdatePanel();
}
