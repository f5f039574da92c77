#pragma once

#include "ViewerRequest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QQmlApplicationEngine;

namespace Corvane::Media {
class DragItemListModel;
}

namespace Corvane::Viewer {

class MultiWindowHandler;
class WindowActions;

// One top-level viewer window: its own QML engine with the window's view
// models (main, menu, resource panel, bookmark list, layout tabs) and the
// process-wide objects as context properties, the root document
// "qrc:/Qml/View/CorvaneViewer.qml", and the relay of the view models'
// requests and of its QML's commands for the shared hosts to the window
// manager. Only the window manager creates and deletes windows.
//
// The window reaches its view models through their meta-objects (the
// declared QML interfaces), so a view model that another part provides is
// optional: a missing one is published as null. GUI thread only.
class MultiWindow : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* RootDocument = "qrc:/Qml/View/CorvaneViewer.qml";

    MultiWindow(const QString& windowId, MultiWindowHandler* handler, int viewerMode, QObject* parent = nullptr);
    ~MultiWindow() override;

    QQmlApplicationEngine* engine() const { return m_engine; }
    // The loaded top-level window; null when the document did not load.
    QObject* rootWindow() const;
    QObject* mainViewModel() const { return m_mainViewModel; }
    QObject* menuViewModel() const { return m_menuViewModel; }
    QObject* layoutNavigationViewModel() const { return m_layoutNavigationViewModel; }
    // The window's actions, published to its QML as `windowActions`.
    WindowActions* actions() const { return m_actions; }

    // Operations of the window manager.
    void layoutOpen(const QStringList& layoutIds);
    void layoutOpen(const QString& layoutId);
    void mediaOpen(int type, const QString& itemId, const QString& channelNumber);
    void mediaOpen(Corvane::Media::DragItemListModel* dragItemListModel);
    void mediaOpen(const QVariantList& items);
    void sequenceOpen(const QString& sequenceId, const QString& sequenceName);
    void clearWindow();
    void reloadTrees();
    // Lets the QML report the current screens and returns them
    // ("name:x:y:width:height" each).
    QStringList refreshScreen();
    QStringList getLayoutList() const;
    // x, y, viewer mode, width and height as "%1:%2:%3:%4:%5".
    QString windowPosition() const;
    // Emits a signal of the main view model by name (close, showLoginView,
    // refreshWindowPosition ...).
    void emitMainViewModel(const char* signal);

signals:
    void RequestToAllWindows(CorvaneViewerDefine::ViewerRequestSharedPtr request);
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
    void addNewSequence();
    void editSequence(QString displayName, QString itemUuid);
    void openSequenceAddCancelDialog();
    void openInitializeDeviceCredentialView();
    void openP2pView();
    void webPageAddView_Open(QString title);
    void exportProgressView_Open();
    void exportProgressView_ForceClose();
    void healthMonitoringView_SetVisible(bool visible);
    void maskingView_Open();
    void maskingView_Close();
    void updateTotalFps(float liveFps, float playbackFps);

public slots:
    void Request(CorvaneViewerDefine::ViewerRequestSharedPtr request);
    void SetLoginStatus(bool status);
    void ApplyLanguage();

private:
    void publish(const char* name, QObject* object);
    int tabCount() const;
    void connectActions(MultiWindowHandler* handler);

    QQmlApplicationEngine* m_engine = nullptr;
    WindowActions* m_actions = nullptr;
    QPointer<QObject> m_mainViewModel;
    QPointer<QObject> m_menuViewModel;
    QPointer<QObject> m_resourceViewModel;
    QPointer<QObject> m_bookmarkListViewModel;
    QPointer<QObject> m_layoutNavigationViewModel;
};

} // namespace Corvane::Viewer
