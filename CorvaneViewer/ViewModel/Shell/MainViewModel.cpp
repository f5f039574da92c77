#include "MainViewModel.h"

#include "ShellTexts.h"

#include <Log.h>
#include <QCoreServiceManager.h>
#include <Requests/ServiceRequests.h>
#include <Responses/ServiceResponses.h>
#include <Settings/QLocalSettings.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaEnum>
#include <QUrl>

#include <cmath>

namespace {

const char* ModeName(MainViewModel::ViewerMode mode)
{
    const char* name = QMetaEnum::fromType<MainViewModel::ViewerMode>().valueToKey(mode);
    return name ? name : "Unknown";
}

} // namespace

MainViewModel::MainViewModel(QCoreServiceManager* bridge, QString buildDate, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
    , m_buildDate(std::move(buildDate))
{
}

MainViewModel::~MainViewModel() = default;

void MainViewModel::setLoginStatus(bool status)
{
    m_loginStatus = status;
    emit LoginStatusChangedEvent(status);
}

void MainViewModel::setViewerMode(ViewerMode mode)
{
    CLOG_DEBUG(Corvane::LogTag::None, "MainViewModel::setViewerMode() {} -> {}", ModeName(m_viewerMode),
               ModeName(mode));
    if (m_viewerMode == mode)
        return;
    m_viewerMode = mode;
    emit viewerModeChanged(mode);
}

void MainViewModel::setDisplayOsd(bool osd)
{
    if (m_displayOsd == osd)
        return;
    m_displayOsd = osd;
    emit displayOsdChanged(osd);
}

void MainViewModel::setDisplayVideoStatus(bool videoStatus)
{
    if (m_displayVideoStatus == videoStatus)
        return;
    m_displayVideoStatus = videoStatus;
    emit displayVideoStatusChanged(videoStatus);
}

void MainViewModel::setPanelFlipList(const QList<bool>& list)
{
    if (m_panelFlipList == list)
        return;
    m_panelFlipList = list;
    emit panelFlipListChanged(m_panelFlipList);
}

void MainViewModel::setIsLinkedMode(bool linked)
{
    if (m_isLinkedMode == linked)
        return;
    m_isLinkedMode = linked;
    emit isLinkedModeChanged();
}

void MainViewModel::setIsThumbnailMode(bool thumbnail)
{
    if (m_isThumbnailMode == thumbnail)
        return;
    m_isThumbnailMode = thumbnail;
    emit isThumbnailModeChanged();
}

void MainViewModel::setIsMultiTimelineMode(bool multi)
{
    if (m_isMultiTimelineMode == multi)
        return;
    m_isMultiTimelineMode = multi;
    emit isMultiTimelineModeChanged();
}

void MainViewModel::setTimelineHeight(float height)
{
    // NaN never equals itself, so writing one always counts as a change.
    if (m_timelineHeight == height)
        return;
    m_timelineHeight = height;
    emit timelineHeightChanged();
}

void MainViewModel::getServiceInformation()
{
    if (m_loginStatus) {
        emit showMonitoringView();
        return;
    }
    CLOG_DEBUG(Corvane::LogTag::None, "MainViewModel::getServiceInformation()");
    if (!m_bridge)
        return;
    auto request = std::make_shared<Corvane::Core::GetServiceInformationRequest>();
    m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::GetServiceInformation, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) { onServiceInformation(reply); });
}

void MainViewModel::onServiceInformation(const QCoreServiceReplyPtr& reply)
{
    Corvane::QLocalSettings* settings = m_bridge ? m_bridge->Settings().data() : nullptr;
    if (!settings || !settings->licenseAgreed() || !settings->containCollectingAgreed()) {
        QString notice;
        if (settings && settings->loadFoundDamage())
            notice = ShellTexts::settingsDamagedText(settings->filePath(), settings->damagedCopyPath());
        else if (settings && settings->loadFoundEmptyFile())
            notice = ShellTexts::settingsEmptyText(settings->filePath());
        if (notice != m_settingsNotice) {
            m_settingsNotice = notice;
            emit settingsNoticeChanged();
        }
        emit showLicenseAgreementView();
        return;
    }
    const auto response = reply ? reply->As<Corvane::Core::GetServiceInformationResponse>() : nullptr;
    if (response && response->serviceID == "None")
        emit showPasswordChangeView();
    else
        emit showLoginView();
}

void MainViewModel::setLicenseAgreed()
{
    if (m_bridge && m_bridge->Settings())
        m_bridge->Settings()->setLicenseAgreed();
    getServiceInformation();
}

void MainViewModel::setCollectingAgreed(bool collectingAgreed)
{
    if (m_bridge && m_bridge->Settings())
        m_bridge->Settings()->setCollectingAgreed(collectingAgreed);
}

void MainViewModel::setScreen(QStringList info)
{
    m_screens = std::move(info);
}

void MainViewModel::setWindowPosition(int x, int y, int viewerMode)
{
    CLOG_DEBUG(Corvane::LogTag::None, "MainViewModel::setWindowPosition {} {}", x, y);
    m_x = x;
    m_y = y;
    m_viewerMode = static_cast<ViewerMode>(viewerMode);
}

void MainViewModel::setWidth(int width)
{
    m_width = width;
}

void MainViewModel::setHeight(int height)
{
    m_height = height;
}

QString MainViewModel::manualPath(const QString& language)
{
    const bool own = language == QLatin1String("Korean") || language == QLatin1String("Japanese")
                     || language == QLatin1String("Russian");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Manual/")
           + (own ? language : QStringLiteral("English")) + QStringLiteral("/index.html");
}

void MainViewModel::openManual()
{
    const QString language = m_bridge && m_bridge->Settings() ? m_bridge->Settings()->language() : QString();
    const QString path = manualPath(language);
    CLOG_DEBUG(Corvane::LogTag::None, "openManual() = {}", path.toStdString());
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
