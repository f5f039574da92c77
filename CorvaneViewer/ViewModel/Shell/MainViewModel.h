#pragma once

#include <QCoreServiceReply.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCoreServiceManager;

// A viewer window's state that outlives a login (viewer mode, display
// switches, panel folding, timeline options, position, size, screens) and
// the routing that decides which main view the window shows: end-user
// agreement, first-run password, login or monitoring. One per window,
// published as "mainViewModel". GUI thread only.
class MainViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool LoginStatus READ loginStatus WRITE setLoginStatus NOTIFY LoginStatusChangedEvent)
    Q_PROPERTY(ViewerMode viewerMode READ viewerMode WRITE setViewerMode NOTIFY viewerModeChanged)
    Q_PROPERTY(bool displayOsd READ displayOsd WRITE setDisplayOsd NOTIFY displayOsdChanged)
    Q_PROPERTY(bool displayVideoStatus READ displayVideoStatus WRITE setDisplayVideoStatus NOTIFY
                   displayVideoStatusChanged)
    Q_PROPERTY(QList<bool> panelFlipList READ panelFlipList WRITE setPanelFlipList NOTIFY panelFlipListChanged)
    Q_PROPERTY(QString buildDate READ buildDate CONSTANT)
    // Set with the agreement screen when the settings file could not be
    // read (the reason that screen shows again); empty otherwise.
    Q_PROPERTY(QString settingsNotice READ settingsNotice NOTIFY settingsNoticeChanged)
    Q_PROPERTY(bool isLinkedMode READ isLinkedMode WRITE setIsLinkedMode NOTIFY isLinkedModeChanged)
    Q_PROPERTY(bool isThumbnailMode READ isThumbnailMode WRITE setIsThumbnailMode NOTIFY isThumbnailModeChanged)
    Q_PROPERTY(bool isMultiTimelineMode READ isMultiTimelineMode WRITE setIsMultiTimelineMode NOTIFY
                   isMultiTimelineModeChanged)
    Q_PROPERTY(float timelineHeight READ timelineHeight WRITE setTimelineHeight NOTIFY timelineHeightChanged)

public:
    enum ViewerMode {
        Windowed = 0,
        Maximized = 1,
        Minimized = 2,
        FullScreen = 3,
    };
    Q_ENUM(ViewerMode)

    explicit MainViewModel(QCoreServiceManager* bridge, QString buildDate = QString(), QObject* parent = nullptr);
    ~MainViewModel() override;

    bool loginStatus() const { return m_loginStatus; }
    void setLoginStatus(bool status);
    ViewerMode viewerMode() const { return m_viewerMode; }
    void setViewerMode(ViewerMode mode);
    bool displayOsd() const { return m_displayOsd; }
    void setDisplayOsd(bool osd);
    bool displayVideoStatus() const { return m_displayVideoStatus; }
    void setDisplayVideoStatus(bool videoStatus);
    QList<bool> panelFlipList() const { return m_panelFlipList; }
    void setPanelFlipList(const QList<bool>& list);
    QString buildDate() const { return m_buildDate; }
    QString settingsNotice() const { return m_settingsNotice; }
    bool isLinkedMode() const { return m_isLinkedMode; }
    void setIsLinkedMode(bool linked);
    bool isThumbnailMode() const { return m_isThumbnailMode; }
    void setIsThumbnailMode(bool thumbnail);
    bool isMultiTimelineMode() const { return m_isMultiTimelineMode; }
    void setIsMultiTimelineMode(bool multi);
    float timelineHeight() const { return m_timelineHeight; }
    void setTimelineHeight(float height);

    // What the window manager saves of the window (no properties).
    int x() const { return m_x; }
    int y() const { return m_y; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    QStringList screens() const { return m_screens; }

    // The manual's index file for an interface language: the program folder
    // + "/Manual/" + Korean, Japanese, Russian or else English.
    static QString manualPath(const QString& language);

public slots:
    void getServiceInformation();
    void setLicenseAgreed();
    void setCollectingAgreed(bool collectingAgreed);
    void setScreen(QStringList info);
    void setWindowPosition(int x, int y, int viewerMode);
    void setWidth(int width);
    void setHeight(int height);
    void openManual();

signals:
    void LoginStatusChangedEvent(bool arg);
    void viewerModeChanged(MainViewModel::ViewerMode mode);
    void displayOsdChanged(bool osd);
    void displayVideoStatusChanged(bool videoStatus);
    void panelFlipListChanged(QList<bool> panelFlipList);
    void close();
    void refreshScreen();
    void refreshWindowPosition();
    void setPosition(int x, int y, int width, int height);
    void isLinkedModeChanged();
    void isThumbnailModeChanged();
    void isMultiTimelineModeChanged();
    void timelineHeightChanged();
    void updateTotalFps(float liveFps, float playbacklFps);
    void showPasswordChangeView();
    void showLoginView();
    void showMonitoringView();
    void showLicenseAgreementView();
    void settingsNoticeChanged();
    void initializeTree();
    void focusCorvaneViewer(bool onOff);

private:
    void onServiceInformation(const QCoreServiceReplyPtr& reply);

    QPointer<QCoreServiceManager> m_bridge;
    bool m_loginStatus = false;
    ViewerMode m_viewerMode = Windowed;
    bool m_displayOsd = true;
    bool m_displayVideoStatus = false;
    QList<bool> m_panelFlipList{false, false, false};
    QString m_buildDate;
    bool m_isLinkedMode = true;
    bool m_isThumbnailMode = false;
    bool m_isMultiTimelineMode = false;
    float m_timelineHeight = 100;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    QStringList m_screens;
    QString m_settingsNotice;
};
