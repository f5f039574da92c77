#include "LoginViewModel.h"

#include <Crypto/PasswordDigest.h>
#include <Define/CorvaneLoginErrorCode.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Requests/ServiceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>
#include <Responses/ServiceResponses.h>
#include <Settings/QLocalSettings.h>
#include <Update/QUpdateManager.h>

#include <QDateTime>

using CorvaneViewerDefine::CorvaneLoginErrorCode;
using CorvaneViewerDefine::MakeViewerRequest;
using CorvaneViewerDefine::ViewerRequest;

namespace {

// The device statuses the resource tree shows as connected.
bool IsConnectedStatus(int status)
{
    return status == 4 || status == 5;
}

} // namespace

LoginViewModel* LoginViewModel::instance()
{
    static LoginViewModel* const model = new LoginViewModel(QCoreServiceManager::Instance());
    return model;
}

LoginViewModel::LoginViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    loadLocalSetting();
    CLOG_DEBUG(Corvane::LogTag::None, "LoginViewModel()");
}

LoginViewModel::~LoginViewModel()
{
    CLOG_DEBUG(Corvane::LogTag::None, "~LoginViewModel()");
}

void LoginViewModel::setUserGuid(const QString& userGuid)
{
    if (m_userGuid == userGuid)
        return;
    m_userGuid = userGuid;
    emit userGuidChanged();
}

void LoginViewModel::setId(const QString& id)
{
    m_id = id;
    emit idChanged(m_id);
}

void LoginViewModel::setPassword(const QString& password)
{
    m_password = password;
    emit passwordChanged(m_password);
}

void LoginViewModel::setSavePasswordChecked(bool checked)
{
    m_savePasswordChecked = checked;
    emit savePasswordCheckedChanged(checked);
}

void LoginViewModel::setAutologinChecked(bool checked)
{
    m_autologinChecked = checked;
    emit autologinCheckedChanged(checked);
}

void LoginViewModel::setLogout(bool logout)
{
    m_logout = logout;
    emit logoutChanged(logout);
    if (logout) {
        m_exportAuthenticated = false;
        emit exportAuthenticatedChanged();
    }
}

void LoginViewModel::setHashPassword(bool hash)
{
    m_hashPassword = hash;
    emit hashPasswordChanged(hash);
}

QString LoginViewModel::loginId() const
{
    return m_bridge && m_bridge->Settings() ? m_bridge->Settings()->loginId() : QString();
}

void LoginViewModel::setExportAuthenticated(bool authenticated)
{
    m_exportAuthenticated = authenticated;
    emit exportAuthenticatedChanged();
}

void LoginViewModel::loadLocalSetting()
{
    CLOG_DEBUG(Corvane::LogTag::None, "LoginViewModel::loadLocalSetting()");
    Corvane::QLocalSettings* settings = m_bridge ? m_bridge->Settings().data() : nullptr;
    if (!settings)
        return;
    // The boxes show what is stored, also after a logout has emptied the
    // remembered password: a login from the screen then stores the choice
    // again instead of turning "Auto login" off. An automatic login without
    // a remembered password is not sent (see loginExecute()).
    setSavePasswordChecked(settings->savePassword());
    setAutologinChecked(settings->autoLogin());
    if (settings->autoLogin()) {
        setId(settings->id());
        setPassword(settings->password());
        setHashPassword(settings->hashPassword());
    } else if (settings->savePassword()) {
        setId(settings->id());
    } else {
        setId(QString());
        setPassword(QString());
        setHashPassword(false);
    }
}

void LoginViewModel::loginExecute(QString id, QString password, bool saveIdPass, bool autologin)
{
    m_id = id;
    m_password = password;
    m_savePasswordChecked = saveIdPass;
    m_autologinChecked = autologin;
    m_hashPassword = false;
    sendLogin();
}

void LoginViewModel::loginExecute()
{
    if (m_password.isEmpty()) {
        // Nothing remembered to log in with; sending it would only count a
        // failure toward the lock-out.
        emit loginFinished();
        return;
    }
    sendLogin();
}

void LoginViewModel::sendLogin()
{
    if (!m_bridge) {
        emit loginFinished();
        return;
    }
    if (m_bridge->Settings())
        m_bridge->Settings()->setLoginId(m_id);
    emit loginIdChanged();
    m_bridge->Login(m_id, m_password, m_hashPassword, this,
                    [this](const QCoreServiceReplyPtr& reply) { onLoginReply(reply); });
}

void LoginViewModel::onLoginReply(const QCoreServiceReplyPtr& reply)
{
    const auto response = reply ? reply->As<Corvane::Core::LoginResponse>() : nullptr;
    const int code = reply ? static_cast<int>(reply->errorCode()) : static_cast<int>(Corvane::ErrorCode::NoResponse);
    const bool ldapAccount = response && response->isLdapUser;
    if (response)
        setUserGuid(QString::fromStdString(response->userID));

    if (!m_hashPassword && !ldapAccount) {
        m_password = Corvane::MakePasswordDigest(m_userGuid, m_password);
        m_hashPassword = true;
    }

    if (code != static_cast<int>(Corvane::ErrorCode::Success)) {
        if (code == static_cast<int>(Corvane::ErrorCode::AccountBlocked))
            emit openErrorMessageDialog(CorvaneLoginErrorCode::AccountBlocked, response ? response->lockedSeconds : 0);
        else if (code == static_cast<int>(Corvane::ErrorCode::LdapFailed))
            emit openErrorMessageDialog(CorvaneLoginErrorCode::LdapConnectionFailed, 0);
        else if (code == static_cast<int>(Corvane::ErrorCode::ManagementDatabaseError))
            emit openErrorMessageDialog(CorvaneLoginErrorCode::DataFileUnreadable, 0);
        else
            emit openErrorMessageDialog(CorvaneLoginErrorCode::InvalidIdOrPassword, 0);
        emit loginFinished();
        return;
    }

    storeLoginChoices(ldapAccount);
    // The viewer's update check starts with the first login of the run.
    if (QUpdateManager* updates = m_bridge ? m_bridge->ViewerUpdateManager() : nullptr)
        updates->Start();
    emit SendRequest(MakeViewerRequest(ViewerRequest::ShowMonitoringView));
    setLogout(false);
    checkAllDevicePasswordExpiry();
    emit loginFinished();
}

void LoginViewModel::storeLoginChoices(bool ldapAccount)
{
    Corvane::QLocalSettings* settings = m_bridge ? m_bridge->Settings().data() : nullptr;
    if (!settings)
        return;
    // A directory account's password is the directory's secret, not a
    // digest of ours: it is never stored, so such an account keeps only its id.
    const bool autoLogin = m_autologinChecked && !ldapAccount;
    const bool keepId = m_autologinChecked || m_savePasswordChecked;
    if (autoLogin) {
        settings->setId(m_id);
        settings->setPassword(m_password);
        settings->setHashPassword(m_hashPassword);
    } else if (keepId) {
        settings->setId(m_id);
        settings->setPassword(QString());
        settings->setHashPassword(false);
    } else {
        settings->setId(QString());
        settings->setPassword(QString());
        settings->setHashPassword(false);
    }
    settings->setSavePassword(m_savePasswordChecked || (m_autologinChecked && ldapAccount));
    settings->setAutoLogin(autoLogin);
    settings->saveSetting();
}

void LoginViewModel::logoutExecute()
{
    CLOG_DEBUG(Corvane::LogTag::None, "LoginViewModel::logoutExecute()");
    setLogout(true);
    if (m_bridge && m_bridge->Settings()) {
        m_bridge->Settings()->setPassword(QString());
        m_bridge->Settings()->setHashPassword(false);
        m_bridge->Settings()->saveSetting();
    }
    if (m_bridge)
        m_bridge->Logout();
    emit SendRequest(MakeViewerRequest(ViewerRequest::ShowLoginView));
    emit SendRequest(MakeViewerRequest(ViewerRequest::Logout));
    setPassword(QString());
    setHashPassword(false);
    emit resetPassword();
}

void LoginViewModel::checkAllDevicePasswordExpiry()
{
    if (!m_bridge || !m_bridge->DB())
        return;
    const auto devices = m_bridge->DB()->GetDevices();
    const auto statuses = m_bridge->DB()->GetDevicesStatus();
    for (const auto& [deviceId, device] : devices) {
        if (!device.capability.supportPasswordExpiry)
            continue;
        const auto status = statuses.find(deviceId);
        if (status == statuses.end() || !IsConnectedStatus(status->second.status))
            continue;
        CLOG_DEBUG(Corvane::LogTag::None, "checkAllDevicePasswordExpiry modelName:{} Ip:{}", device.modelName,
                   device.connectionInfo.host);
        auto request = std::make_shared<Corvane::Device::DeviceRequestBase>();
        request->deviceID = deviceId;
        const std::string id = deviceId;
        m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceGetPasswordExpiry, this, request,
                                       [this, id](const QCoreServiceReplyPtr& reply) { onPasswordExpiryReply(id, reply); });
    }
}

void LoginViewModel::onPasswordExpiryReply(const std::string& deviceId, const QCoreServiceReplyPtr& reply)
{
    const auto response = reply ? reply->As<Corvane::Device::DeviceGetPasswordExpiryResponse>() : nullptr;
    const bool success = reply && reply->isSuccess() && response;
    CLOG_DEBUG(Corvane::LogTag::None,
               "LoginViewModel::loginExecute() - DeviceGetPasswordExpiry, id:{} isSuccess:{} isPasswordExpired:{} "
               "expiryDurationSettingMonths:{}",
               deviceId, success, response && response->passwordExpired,
               response ? response->defaultExpiryDurationSettingInMonths : 0);
    if (!success || !response->passwordExpired || !m_bridge)
        return;
    Corvane::Core::EventLog log;
    log.type = "SystemEvent.DevicePasswordExpiry";
    log.isDevice = true;
    log.deviceID = deviceId;
    log.serviceUtcTimeMsec = QDateTime::currentMSecsSinceEpoch();
    auto request = std::make_shared<Corvane::Core::AddLogRequest>();
    request->eventLogs.push_back(log);
    m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::AddLog, this, request);
}
