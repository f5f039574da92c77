#include "SystemMaintenanceViewModel.h"

#include <ErrorCodeText.h>
#include <Interfaces/ICoreService.h>
#include <Locale/QLocaleManager.h>
#include <Log.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <Responses/ServiceMaintenanceResponses.h>
#include <Settings/QLocalSettings.h>
#include <Utility/PathUtility.h>
#include <Utility/VersionManager.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <memory>

namespace Corvane::Viewer {

namespace {

// The program's own context: a plain tr() in a member would look the text
// up under the class's name, which holds no translation.
QString translated(const char* text)
{
    return QCoreApplication::translate("CorvaneLinguist", text);
}

QString trText(const std::string& text)
{
    return QCoreApplication::translate("CorvaneLinguist", text.c_str());
}

} // namespace

SystemMaintenanceViewModel::SystemMaintenanceViewModel(QObject* parent)
    : SystemMaintenanceViewModel(QCoreServiceManager::Instance(), parent)
{
}

SystemMaintenanceViewModel::SystemMaintenanceViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

SystemMaintenanceViewModel::~SystemMaintenanceViewModel()
{
    releaseReply();
}

void SystemMaintenanceViewModel::setVersion(const QString& version)
{
    if (m_version == version)
        return;
    m_version = version;
    emit versionChanged(m_version);
}

void SystemMaintenanceViewModel::setUpdateprogress(const QVariant& progress)
{
    if (m_updateprogress == progress)
        return;
    m_updateprogress = progress;
    emit updateprogressChanged(m_updateprogress);
}

void SystemMaintenanceViewModel::setNeedUpdate(const QVariant& needUpdate)
{
    m_needUpdate = needUpdate;
    emit needUpdateChanged(m_needUpdate);
}

void SystemMaintenanceViewModel::setUpdateresult(const QVariant& result)
{
    m_updateresult = result;
    emit updateresultChanged(m_updateresult);
}

void SystemMaintenanceViewModel::setLatestversion(const QString& latest)
{
    m_latestversion = latest;
    emit latestversionChanged(m_latestversion);
}

QString SystemMaintenanceViewModel::buildDate() const
{
    const QDate date =
        QLocale(QStringLiteral("en_US")).toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    return QLocaleManager::getInstance()->getYearMonthDay(date.startOfDay());
}

void SystemMaintenanceViewModel::startBackup(const QString& path, bool includeDeviceCredential)
{
    if (!m_bridge)
        return;
    auto request = std::make_shared<Core::BackupServiceRequest>();
    request->folder = path.toStdString();
    request->includeDeviceCredential = includeDeviceCredential;
    CLOG_INFO(LogTag::None, "SystemMaintenanceViewModel::startBackup {}", request->folder);
    m_bridge->RequestToCoreService(&Core::ICoreService::BackupService, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       const ErrorCode code = reply->errorCode();
                                       const auto response = reply->As<Core::BackupServiceResponse>();
                                       const QString file = QDir::toNativeSeparators(QString::fromStdString(
                                           response ? response->backupFilePath : std::string()));
                                       CLOG_INFO(LogTag::None, "SystemMaintenanceViewModel::startBackup answered {} {}",
                                                 static_cast<int>(code), file.toStdString());
                                       emit showMessageBox(translated("Backup"), trText(ErrorCodeToString(code)), false,
                                                           file);
                                   });
}

void SystemMaintenanceViewModel::answerRestoreOrReset(const QString& title, int code)
{
    CLOG_INFO(LogTag::None, "SystemMaintenanceViewModel {} answered {}", title.toStdString(), code);
    // Only a restore or reset that will happen at the next start takes this
    // computer's settings back to their defaults; a failed one changes
    // nothing at all.
    if (code == 0 && m_bridge && m_bridge->Settings())
        m_bridge->Settings()->reset();
    // A refused restore says why it can be refused: the core takes a backup
    // only whole, as this program made it, and with an administrator in it.
    const QString text = code == static_cast<int>(ErrorCode::RestoreServiceError)
                             ? translated("failed. The file is damaged, was not made by this program or names no "
                                          "administrator; nothing was changed.")
                             : trText(ErrorCodeToString(code));
    emit showMessageBox(title, text, code == 0, QString());
}

void SystemMaintenanceViewModel::startRestore(const QString& path)
{
    if (!m_bridge)
        return;
    auto request = std::make_shared<Core::RestoreServiceRequest>();
    request->backupFilePath = path.toStdString();
    CLOG_INFO(LogTag::None, "SystemMaintenanceViewModel::startRestore {}", request->backupFilePath);
    m_bridge->RequestToCoreService(&Core::ICoreService::RestoreService, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       answerRestoreOrReset(translated("Restore"), static_cast<int>(reply->errorCode()));
                                   });
}

void SystemMaintenanceViewModel::startReset()
{
    if (!m_bridge)
        return;
    CLOG_INFO(LogTag::None, "SystemMaintenanceViewModel::startReset");
    m_bridge->RequestToCoreService(&Core::ICoreService::ResetService, this,
                                   std::make_shared<Core::ResetServiceRequest>(),
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       answerRestoreOrReset(translated("reset"), static_cast<int>(reply->errorCode()));
                                   });
}

void SystemMaintenanceViewModel::restartApplication()
{
    CLOG_INFO(LogTag::None, "SystemMaintenanceViewModel::restartApplication()");
    emit exitProgram(true);
}

void SystemMaintenanceViewModel::openLogDir()
{
    if (m_openUrl)
        m_openUrl(QUrl::fromLocalFile(GetAppDocumentsPath()));
}

void SystemMaintenanceViewModel::openSourceLicense()
{
    const QString name = Corvane::VersionManager::Instance()->z4Support() ? QStringLiteral("/OpenSourceLicense_Z4.txt")
                                                                           : QStringLiteral("/OpenSourceLicense.txt");
    const QString path = QCoreApplication::applicationDirPath() + name;
    if (QFileInfo::exists(path) && m_openUrl)
        m_openUrl(QUrl::fromLocalFile(path));
}

QString SystemMaintenanceViewModel::latestVersionText(const QString& raw)
{
    const QStringList parts = raw.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return QStringLiteral("-");
    QString day = parts[1];
    if (day.size() == 6)
        day.prepend(QStringLiteral("20"));
    const QDate date = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
    // A malformed date shows as "-" too, not as a version with no date.
    if (parts[0].isEmpty() || !date.isValid())
        return QStringLiteral("-");
    return parts[0] + QStringLiteral(", ") + QLocaleManager::getInstance()->getYearMonthDay(date.startOfDay());
}

void SystemMaintenanceViewModel::checkUpdate()
{
    QString raw;
    const bool available = m_bridge ? m_bridge->getViewerUpdateStatus(raw).toBool() : false;
    m_latestVersionRaw = raw;
    const QString shown = latestVersionText(raw);
    setLatestversion(shown);
    if (shown != QLatin1String("-"))
        setNeedUpdate(available);
}

} // namespace Corvane::Viewer
