#pragma once

#include "HealthMonitoringParentWindow.h"
#include "MaskingParentWindow.h"
#include "PopupParentWindow.h"
#include "QCoreServiceEvent.h"
#include "SearchParentWindow.h"
#include "SetupParentWindow.h"
#include "ViewerRequest.h"

#include <StatisticsClient.h>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantList>

namespace Corvane::Media {
class DragItemListModel;
}

namespace Corvane::Viewer {

class MultiWindow;

// The one owner of the viewer's top-level windows: opens, numbers, focuses
// and destroys them, relays the view models' requests that concern every
// window, saves each user's window arrangement and restores it after login,
// runs the exit and restart sequence, creates the shared window hosts on
// first use and forwards commands to them, and logs the summed frame rates.
// Every window's QML sees it as `windowHandler`. GUI thread only.
class MultiWindowHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSettingsOpened READ isSettingsOpened WRITE setIsSettingsOpened NOTIFY isSettingsOpenedChanged)

public:
    static constexpr int FpsIntervalMs = 10000;

    explicit MultiWindowHandler(QObject* parent = nullptr);
    ~MultiWindowHandler() override;

    bool isSettingsOpened() const { return m_isSettingsOpened; }
    void setIsSettingsOpened(bool opened);
    bool isLoggedIn() const { return m_login; }

    Q_INVOKABLE int windowCount() const { return m_windowsKeyList.size(); }
    // Window ids in creation order; the window of an id.
    QStringList windowKeys() const { return m_windowsKeyList; }
    MultiWindow* window(const QString& key) const { return m_windows.value(key); }
    PopupParentWindow* popupHost() const { return m_popup; }
    Corvane::StatisticsClient& statisticsClient() { return m_statisticsClient; }
    HealthMonitoringParentWindow* healthMonitoringHost() const { return m_healthMonitoring; }

    // Writes the window arrangement of the logged-in user / applies the
    // stored one (the restore of LoadLatestSettingsEvent).
    void saveLatestSetting();
    void restoreLatestSetting();

signals:
    void SetLogin(bool login);
    void isSettingsOpenedChanged(bool opened);
    void setCloseByButton(bool close);

public slots:
    void initializeNewWindow(bool isFirst = true);
    void initializeNewWindowWithMediaOpen(int type, QString itemId, QString channelNumber = QString());
    void initializeNewWindowWithItems(Corvane::Media::DragItemListModel* dragItemListModel);
    void initializeNewWindowWithGridItems(QVariantList items);
    void initializeNewWindowWithLayouts(QStringList layoutIds);
    void initializeNewWindowWithSequence(QString sequenceId, QString displayName);
    void destroyWindow(QString key);
    void exitProgram(bool restart = false);
    void switchWindow(QString key, bool toLeft);
    void coreServiceEventTriggered(QCoreServiceEventPtr event);
    void Request(CorvaneViewerDefine::ViewerRequestSharedPtr request);
    void setupMainView_SetSetupVisible(bool visible);
    void setupMainView_GotoHome();
    void setupMainView_GotoSetup(int menu = 0);
    void setupMainView_SelectDeviceList(QStringList channels);
    void setupMainView_SelectDeviceListChannel(QStringList channels);
    void setupMainView_SetEventLogChannelFilter(QStringList channelGuids);
    void setupMainView_SearchEventLog();
    void setupMainView_SelectAddDevice();
    void eventSearchView_SetVisible(bool visible);
    void eventSearchView_SetSearchMenu(int menu);
    void eventSearchView_ResetFilter();
    void eventSearchView_SetChannelFilter(QStringList channelGuids);
    void eventSearchView_SetDateFilter(QVariant start, QVariant end);
    void eventSearchView_SearchByFilter();
    void eventSearchPopupOpenShortcutClicked(int menu);
    void healthMonitoringView_SetVisible(bool visible);
    void maskingView_Open();
    void maskingView_Close();
    void updateTotalFps(float liveFps, float playbackFps);
    void logFps();

private:
    MultiWindow* openWindow(const char* slotName, bool isFirst, bool reload);
    void finishOpening(const char* slotName, const QString& key);
    void logout();
    SetupParentWindow* setupHost();
    SearchParentWindow* searchHost();
    MaskingParentWindow* maskingHost();

    QMap<QString, MultiWindow*> m_windows;
    PopupParentWindow* m_popup = nullptr;
    QPointer<SearchParentWindow> m_search;
    QPointer<SetupParentWindow> m_setup;
    QPointer<HealthMonitoringParentWindow> m_healthMonitoring;
    QPointer<MaskingParentWindow> m_masking;
    QStringList m_windowsKeyList;
    bool m_login = false;
    bool m_isSettingsOpened = false;
    QTimer m_fpsTimer;
    float m_liveFps = 0;
    float m_playbackFps = 0;
    // Uploads the usage summary at exit when the user agreed.
    Corvane::StatisticsClient m_statisticsClient;
    // The logout request being handled: every window relays the same
    // request object, and only its first arrival logs out.
    std::weak_ptr<CorvaneViewerDefine::ViewerRequest> m_handledLogout;
};

} // namespace Corvane::Viewer
