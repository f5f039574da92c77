#include "InitialPasswordSettingViewModel.h"

#include <Crypto/PasswordDigest.h>
#include <Log.h>
#include <QCoreServiceManager.h>
#include <Requests/ServiceRequests.h>
#include <Settings/QLocalSettings.h>

using CorvaneViewerDefine::MakeViewerRequest;
using CorvaneViewerDefine::ViewerRequest;

namespace {
const QString kAdminLoginId = QStringLiteral("admin");
}

InitialPasswordSettingViewModel* InitialPasswordSettingViewModel::instance()
{
    static InitialPasswordSettingViewModel* const model
        = new InitialPasswordSettingViewModel(QCoreServiceManager::Instance());
    return model;
}

InitialPasswordSettingViewModel::InitialPasswordSettingViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    CLOG_DEBUG(Corvane::LogTag::None, "InitialPasswordSettingViewModel()");
}

InitialPasswordSettingViewModel::~InitialPasswordSettingViewModel()
{
    CLOG_DEBUG(Corvane::LogTag::None, "~InitialPasswordSettingViewModel()");
}

void InitialPasswordSettingViewModel::setPassword(const QString& password)
{
    m_password = password;
    emit passwordChangedEvent(m_password);
}

void InitialPasswordSettingViewModel::setSavePasswordChecked(bool checked)
{
    m_savePasswordChecked = checked;
    emit savePasswordCheckedChanged(m_savePasswordChecked);
}

void InitialPasswordSettingViewModel::initializePassword(QString password)
{
    m_password = password;
    if (!m_bridge)
        return;
    // A version-4 UUID from the system's cryptographic random source (QUuid
    // draws on QRandomGenerator::system()); it salts the stored digest.
    const QString userId = QCoreServiceManager::newUuid();
    const QString digest = Corvane::MakePasswordDigest(userId, password);
    auto request = std::make_shared<Corvane::Core::SetupServiceRequest>();
    request->userName = kAdminLoginId.toStdString();
    request->userID = userId.toStdString();
    request->password = digest.toStdString();
    m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::SetupService, this, request,
                                   [this, digest](const QCoreServiceReplyPtr& reply) { onSetupReply(reply, digest); });
}

void InitialPasswordSettingViewModel::onSetupReply(const QCoreServiceReplyPtr& reply, const QString& digest)
{
    // A refused set-up (a service exists already) leaves the screen as it is.
    if (!reply || !reply->isSuccess())
        return;
    CLOG_DEBUG(Corvane::LogTag::None, "InitialPasswordSettingViewModel::response() m_savePasswordChecked={}",
               m_savePasswordChecked);
    if (m_savePasswordChecked && m_bridge && m_bridge->Settings()) {
        Corvane::QLocalSettings* settings = m_bridge->Settings();
        settings->setId(kAdminLoginId);
        settings->setPassword(digest);
        settings->setSavePassword(true);
        settings->setHashPassword(true);
        settings->saveSetting();
    }
    emit SendRequest(MakeViewerRequest(ViewerRequest::ShowLoginView));
}
