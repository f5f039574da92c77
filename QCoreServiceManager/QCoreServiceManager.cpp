#include "QCoreServiceManager.h"

#include "CoreEventNotificationFilter.h"
#include "CoreEventSettings.h"
#include "CoreEventSettingsSnapshot.h"
#include "QCoreServiceDatabase.h"
#include "QCoreServiceRequestor.h"
#include "Update/QDeviceUpdateManager.h"
#include "Update/QViewerUpdateManager.h"

#include <CoreService.h>
#include <EmailManager.h>
#include <Log.h>
#include <Settings/QLocalSettings.h>
#include <SignatureVerifier/SignatureVerifier.h>
#include <Utility/PathUtility.h>

#include <Requests/ServiceAccountRequests.h>

#include <QDateTime>
#include <QMetaType>
#include <QPointer>
#include <QThread>
#include <QUuid>

#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdlib>
#include <utility>

using Corvane::EventBase;
using Corvane::ResponseBase;
using Corvane::ResponseHandler;
using Corvane::Core::ICoreService;
using Corvane::LogTag::QServiceManager;

namespace {

// The process-wide bridge. `created` stays set after Release, so a released
// bridge is never made again and late requests find it missing.
std::atomic<bool> s_created{false};
std::atomic<QCoreServiceManager*> s_instance{nullptr};
std::shared_ptr<QCoreServiceManager> s_instanceOwner;

// exit() - from a library or the platform plugin that gives up, or a return
// from main before Release - runs the functions registered with atexit and
// the destructors of static objects in the reverse order of their making.
// The instance owner above is made before main, so it would go last: after
// the loggers' registry and the singletons the core stops in Stop (the
// e-mail manager), while its core still logs, stops them and joins its
// pools. A release registered once those exist runs before any of them goes.
void ReleaseBeforeStaticsEnd()
{
    spdlog::details::registry::instance(); // made now if not yet, so it goes after the release
    std::atexit([] { QCoreServiceManager::Release(); });
}

void RegisterMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<QCoreServiceReplyPtr>("QCoreServiceReplyPtr");
        qRegisterMetaType<QCoreServiceEventPtr>("QCoreServiceEventPtr");
        qRegisterMetaType<Corvane::SignatureVerifyEventPtr>("Corvane::SignatureVerifyEventPtr");
        return true;
    }();
    (void)registered;
}

} // namespace

QCoreServiceManager* QCoreServiceManager::Instance()
{
    if (!s_created.exchange(true)) {
        s_instanceOwner = std::make_shared<QCoreServiceManager>();
        s_instance = s_instanceOwner.get();
        ReleaseBeforeStaticsEnd();
    }
    return s_instance.load();
}

void QCoreServiceManager::Release()
{
    if (!s_created.load())
        return;
    s_instance = nullptr;
    s_instanceOwner.reset();
}

bool QCoreServiceManager::IsReleased()
{
    return s_created.load() && !s_instance.load();
}

QCoreServiceManager::QCoreServiceManager()
    : QCoreServiceManager(std::make_shared<Corvane::Core::CoreService>())
{
}

QCoreServiceManager::QCoreServiceManager(std::shared_ptr<ICoreService> core)
    : QObject(nullptr)
    , m_cache(new QCoreServiceDatabase())
    , m_core(std::move(core))
    , m_lifeline(std::make_shared<Lifeline>())
{
    m_lifeline->bridge = this;
    m_settings = new Corvane::QLocalSettings(SettingsFilePath(), QSettings::IniFormat, this);
    // Core threads read a copy, never the object the GUI edits; the copy is
    // taken again with every change, so a change applies to the next event.
    connect(m_settings, &Corvane::QLocalSettings::eventSettingsChanged, this,
            &QCoreServiceManager::ApplyLocalEventSettings);
    CLOG_INFO(QServiceManager, "QCoreServiceManager::QCoreServiceManager()");
    RegisterMetaTypes();
    // Checks finish on the verifier's own workers; their results are
    // announced from the GUI thread like every core event.
    m_verifier = new Corvane::SignatureVerifier(this);
    connect(m_verifier, &Corvane::SignatureVerifier::verifyFinished, this, &QCoreServiceManager::onSignatureVerified,
            Qt::QueuedConnection);
    // The viewer update notice reaches the screens like any core event.
    m_viewerUpdateManager = new QViewerUpdateManager(m_settings, this);
    connect(m_viewerUpdateManager, &QUpdateManager::coreServiceEventTriggered, this,
            [this](QCoreServiceEventPtr event) { Deliver(std::move(event)); });
    m_deviceUpdateManager = new QDeviceUpdateManager(m_settings, this);
}

QUpdateManager* QCoreServiceManager::ViewerUpdateManager() const
{
    return m_viewerUpdateManager;
}

QDeviceUpdateManager* QCoreServiceManager::DeviceUpdateManager() const
{
    return m_deviceUpdateManager;
}

void QCoreServiceManager::getUpdateFwInfoFile()
{
    if (m_deviceUpdateManager)
        m_deviceUpdateManager->getUpdateFwInfoFile();
}

void QCoreServiceManager::getUpdateFwInfoFile(const QString& serverUrl, const QString& caFile,
                                              bool deviceUpdateSourceValid)
{
    QDeviceUpdateManager::Source source;
    source.serverUrl = serverUrl;
    source.caFile = caFile;
    source.valid = deviceUpdateSourceValid;
    if (QDeviceUpdateManager* manager = m_deviceUpdateManager.data())
        manager->getUpdateFwInfoFile(source);
}

std::pair<QString, QString> QCoreServiceManager::getLatestFirmwareInfo(const QString& modelName) const
{
    if (!m_deviceUpdateManager)
        return {QStringLiteral("-"), QStringLiteral("-")};
    return m_deviceUpdateManager->getLatestFirmware(modelName);
}

int QCoreServiceManager::checkLatestVersion(const QString& modelName, const QString& currentVersion) const
{
    if (!m_deviceUpdateManager)
        return -1;
    return m_deviceUpdateManager->checkLatestVersion(modelName, currentVersion);
}

void QCoreServiceManager::getViewerUpdateInfo(QString& fileName, QString& url) const
{
    if (m_viewerUpdateManager)
        m_viewerUpdateManager->getUpdateInfo(fileName, url);
}

QVariant QCoreServiceManager::getViewerUpdateStatus(QString& latestVersion) const
{
    if (!m_viewerUpdateManager)
        return QVariant(false);
    return m_viewerUpdateManager->getUpdateStatus(latestVersion);
}

void QCoreServiceManager::onSignatureVerified(Corvane::SignatureVerifyEventPtr event)
{
    if (!event || !event->event())
        return;
    Deliver(QCoreServiceEventPtr::create(event->event()));
}

QCoreServiceManager::~QCoreServiceManager()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lifeline->mutex);
        m_lifeline->bridge = nullptr;
    }
    // A bridge that goes without Stop (exit() from a library, a return from
    // main) stops its core here, on this thread. Left to its destructor, the
    // core could go on one of its own workers, where a handler that held it
    // for a moment dropped the last reference: that worker would then wait
    // for itself to end, and the core would log after the loggers were gone.
    if (m_core && m_core->IsRunning())
        Stop();
    m_core.reset();
}

QPointer<QCoreServiceDatabase> QCoreServiceManager::DB() const
{
    return m_cache.data();
}

void QCoreServiceManager::InstallEmailDataSource(Corvane::Core::EmailManager& manager) const
{
    manager.SetDataSource(QCoreServiceDatabase::EmailDataSource(m_cache));
}

QPointer<Corvane::QLocalSettings> QCoreServiceManager::Settings() const
{
    return m_settings;
}

void QCoreServiceManager::ApplyLocalEventSettings()
{
    if (m_settings)
        SetEventSettings(CoreEventSettingsSnapshot::Of(*m_settings));
}

void QCoreServiceManager::SetEventSettings(std::shared_ptr<const CoreEventSettings> settings)
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_eventSettings = std::move(settings);
}

std::shared_ptr<const CoreEventSettings> QCoreServiceManager::EventSettings() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_eventSettings;
}

void QCoreServiceManager::Start()
{
    CLOG_INFO(QServiceManager, "Start QCoreServiceManager");
    m_startTime = static_cast<std::int32_t>(QDateTime::currentSecsSinceEpoch());
    // The core's directory client trusts the same extra authorities as the
    // viewer's own TLS clients (update server, test mail).
    if (const auto service = std::dynamic_pointer_cast<Corvane::Core::CoreService>(m_core); service && m_settings)
        service->SetLdapCaCertificatesFile(m_settings->extraTrustedCaFile().toStdString());
    if (m_core)
        m_core->Start();
    // What the core made or first used as it started goes after it.
    static std::atomic<bool> releaseAfterStart{false};
    if (this == s_instance.load() && !releaseAfterStart.exchange(true))
        ReleaseBeforeStaticsEnd();
}

void QCoreServiceManager::Stop()
{
    CLOG_INFO(QServiceManager, "Stop QCoreServiceManager instance");
    if (m_verifier)
        m_verifier->stop();
    if (m_core)
        m_core->Stop();
}

std::string QCoreServiceManager::LoginID() const
{
    std::lock_guard<std::mutex> lock(m_loginMutex);
    return m_loginID;
}

QSharedPointer<QCoreServiceRequestor> QCoreServiceManager::MakeRequestor(QObject* receiver, Callback callback)
{
    QSharedPointer<QCoreServiceRequestor> requestor(new QCoreServiceRequestor());
    if (callback) {
        if (!receiver) {
            // Qt needs a context object for a queued call; without one the
            // answer has nowhere to go.
            CLOG_WARN(QServiceManager, "Request without a receiver: its answer is dropped");
        } else {
            // The queued call's context is the requestor, moved into the
            // receiver's thread, not the receiver: Qt 5 loses the slot object
            // of a queued functor call (and all the callback holds) when its
            // context is destroyed on one thread while the signal is being
            // queued on another. The requestor cannot go while it emits, as
            // the answer holds it. Whether the receiver is still there is
            // asked in its own thread, where it can only go between events.
            if (QThread* const home = receiver->thread(); home && home != requestor->thread())
                requestor->moveToThread(home);
            QObject::connect(
                requestor.data(), &QCoreServiceRequestor::Completed, requestor.data(),
                [alive = QPointer<QObject>(receiver), callback = std::move(callback)](const QCoreServiceReplyPtr& reply) {
                    if (alive)
                        callback(reply);
                },
                Qt::QueuedConnection);
        }
    }
    return requestor;
}

ResponseHandler QCoreServiceManager::ResponseHandlerFor(QSharedPointer<QCoreServiceRequestor> requestor)
{
    return [requestor = std::move(requestor)](const std::shared_ptr<ResponseBase>& response) {
        CLOG_DEBUG(QServiceManager, "CoreService response isSuccess={}", response && response->isSuccess());
        CompleteRequest(requestor, response);
    };
}

void QCoreServiceManager::CompleteRequest(const QSharedPointer<QCoreServiceRequestor>& requestor,
                                          const std::shared_ptr<ResponseBase>& response)
{
    QCoreServiceReplyPtr reply(new QCoreServiceReply());
    reply->response = response;
    reply->requestor = requestor;
    // Queued: Qt copies the reply into the event posted to the receiver.
    emit requestor->Completed(reply);
}

void QCoreServiceManager::RequestToCoreServiceBy(const CoreCall& call, QObject* receiver,
                                                 const std::shared_ptr<Corvane::RequestBase>& request, Callback callback)
{
    if (IsReleased() || !request || !m_core || !call)
        return;
    request->userName = LoginID();
    const std::shared_ptr<ICoreService> core = m_core;
    call(*core, ResponseHandlerFor(MakeRequestor(receiver, std::move(callback))));
}

void QCoreServiceManager::Login(const QString& id, const QString& password, bool hashPassword, QObject* receiver,
                                Callback callback)
{
    auto request = std::make_shared<Corvane::Core::LoginRequest>();
    request->userName = id.toStdString();
    request->password = password.toStdString();
    request->isHashed = hashPassword;
    {
        std::lock_guard<std::mutex> lock(m_loginMutex);
        m_loginID = request->userName;
    }
    if (m_cache)
        m_cache->SetLoginUserID(request->userName);
    if (!m_core)
        return;
    auto requestor = MakeRequestor(receiver, std::move(callback));
    std::shared_ptr<Lifeline> lifeline = m_lifeline;
    m_core->Login(request, [lifeline, requestor](const std::shared_ptr<ResponseBase>& response) {
        std::lock_guard<std::recursive_mutex> lock(lifeline->mutex);
        if (lifeline->bridge)
            lifeline->bridge->OnLoginResponse(requestor, response);
        else
            CompleteRequest(requestor, response);
    });
}

void QCoreServiceManager::OnLoginResponse(const QSharedPointer<QCoreServiceRequestor>& requestor,
                                          const std::shared_ptr<ResponseBase>& response)
{
    const bool failed = !response || response->isFailed();
    CLOG_DEBUG(QServiceManager, "CoreService Login response isFailed={}", failed);
    // The caller hears of the login before the first event can arrive.
    CompleteRequest(requestor, response);
    if (failed || !m_core)
        return;
    auto start = std::make_shared<Corvane::Core::StartEventServiceRequest>();
    std::shared_ptr<Lifeline> lifeline = m_lifeline;
    start->eventHandler = [lifeline](const std::shared_ptr<EventBase>& event) {
        std::lock_guard<std::recursive_mutex> lock(lifeline->mutex);
        if (lifeline->bridge)
            lifeline->bridge->onCoreServiceEvent(event);
    };
    m_core->StartEventService(start, {});
}

void QCoreServiceManager::Logout()
{
    auto request = std::make_shared<Corvane::Core::LogoutRequest>();
    request->userName = LoginID();
    if (m_core)
        m_core->Logout(request, {});
}

QString QCoreServiceManager::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::string QCoreServiceManager::newUuidStd()
{
    return newUuid().toStdString();
}

QString QCoreServiceManager::SettingsFilePath()
{
    return Corvane::GetAppDocumentsPath() + QStringLiteral("/viewer_settings.ini");
}
