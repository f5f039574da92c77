#pragma once

#include "IViewerActions.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtGlobal>

class LayoutNavigationViewModel;
class WebpageAddViewModel;

namespace Corvane::Media {
class DragItemListModel;
}

namespace Corvane::Viewer {

// Everything a viewer window's screens do beyond themselves, one method per
// action: a new tab or window with these things, the set-up on this device,
// the web-page editor on this page, the event search on this channel ...
// Each window has one, published to its QML as `windowActions` and handed
// down to the screens (and their menu models) that need it. The requests
// for the windows shared by every viewer window (set-up, search, pop-ups,
// new windows) leave as the signals below, which the window relays to the
// window manager; the window's own tabs are reached through its layout
// navigation.
//
// GUI thread only.
class WindowActions : public QObject, public IViewerActions
{
    Q_OBJECT
    Q_INTERFACES(Corvane::Media::IWindowActions Corvane::Viewer::IViewerActions)

public:
    // The set-up window's pages the actions open (its page numbers,
    // CorvaneSetupTree.SubPageIndex in QML).
    enum SetupPage { DeviceListPage = 0, EventLogPage = 8 };
    Q_ENUM(SetupPage)
    // The search window's pages (event, AI, smart, text search).
    enum SearchPage { EventSearchPage = 0, AiSearchPage = 1, SmartSearchPage = 2, TextSearchPage = 3 };
    Q_ENUM(SearchPage)

    explicit WindowActions(QObject* parent = nullptr);

    // The window's tabs, and the one web-page editor of the program.
    void setNavigation(LayoutNavigationViewModel* navigation);
    void setWebpageEditor(WebpageAddViewModel* editor);

    // --- the media framework's menus (IWindowActions) ---------------------------
    Q_INVOKABLE void openInNewTab(const QVariantList& itemModels) override;
    Q_INVOKABLE void openInNewWindow(const QVariantList& itemModels) override;
    Q_INVOKABLE void openCameraSetup(const QStringList& channelKeys) override;
    Q_INVOKABLE void editWebpage(const QString& webpageId) override;
    Q_INVOKABLE void openEventSearch(const QStringList& channelKeys, qint64 from, qint64 to) override;
    Q_INVOKABLE void openEventLog(const QStringList& channelKeys) override;

    // --- the window's own screens ------------------------------------------------
    // The set-up window at its home page.
    Q_INVOKABLE void openSetup() override;
    // The set-up's device list on these devices, or on its add-device page.
    Q_INVOKABLE void openDeviceSetup(const QStringList& deviceIds) override;
    Q_INVOKABLE void openAddDevice() override;
    // The one device's registration pop-up (P2P, or the partner's DDNS).
    Q_INVOKABLE void openDdnsP2pRegister() override;
    // The search window on one of its pages (SearchPage): a hidden window is
    // shown with its filters reset and searches at once.
    Q_INVOKABLE void openSearch(int page) override;
    Q_INVOKABLE void openDashboard() override;
    Q_INVOKABLE void openMasking() override;
    // The web-page editor on a new page.
    Q_INVOKABLE void addWebpage() override;
    // A new empty window; one with these layouts, this sequence, these tree
    // items or this one camera, web page or file.
    Q_INVOKABLE void openNewWindow() override;
    Q_INVOKABLE void openLayoutsInNewWindow(const QStringList& layoutIds) override;
    Q_INVOKABLE void openSequenceInNewWindow(const QString& sequenceId, const QString& name) override;
    Q_INVOKABLE void openItemsInNewWindow(Corvane::Media::DragItemListModel* items) override;
    Q_INVOKABLE void openMediaInNewWindow(int type, const QString& itemId, const QString& channelNumber) override;
    // The sequence editor on a new sequence or on this one.
    Q_INVOKABLE void addSequence() override;
    // The message that a sequence needs a layout.
    Q_INVOKABLE void openSequenceAddCancelDialog() override;
    Q_INVOKABLE void editSequence(const QString& name, const QString& sequenceId) override;

    // The web-page editor's title keys ("CorvaneLinguist" catalogue).
    static constexpr const char* NewWebpageTitle = QT_TRANSLATE_NOOP("CorvaneLinguist", "newWebpage");
    static constexpr const char* ModifyWebpageTitle = QT_TRANSLATE_NOOP("CorvaneLinguist", "modifyWebpage");

signals:
    // Requests for the shared windows, relayed by the window to the window
    // manager (the names are those of the window's requests).
    void setupMainView_SetSetupVisible(bool visible);
    void setupMainView_GotoHome();
    void setupMainView_GotoSetup(int menu);
    void setupMainView_SelectDeviceList(QStringList channels);
    void setupMainView_SelectDeviceListChannel(QStringList channels);
    void setupMainView_SetEventLogChannelFilter(QStringList channelGuids);
    void setupMainView_SearchEventLog();
    void setupMainView_SelectAddDevice();
    void openP2pView();
    void eventSearchView_SetVisible(bool visible);
    void eventSearchView_SetSearchMenu(int menu);
    void eventSearchView_ResetFilter();
    void eventSearchView_SetChannelFilter(QStringList channelGuids);
    void eventSearchView_SetDateFilter(QVariant start, QVariant end);
    void eventSearchView_SearchByFilter();
    void eventSearchPopupOpenShortcutClicked(int menu);
    void healthMonitoringView_SetVisible(bool visible);
    void maskingView_Open();
    void webPageAddView_Open(QString title);
    void addNewSequence();
    void sequenceNeedsLayout();
    void editSequenceRequested(QString displayName, QString itemUuid);
    // New windows.
    void newWindowRequested();
    void newWindowWithGridItems(QVariantList items);
    void newWindowWithLayouts(QStringList layoutIds);
    void newWindowWithSequence(QString sequenceId, QString displayName);
    void newWindowWithItems(Corvane::Media::DragItemListModel* items);
    void newWindowWithMedia(int type, QString itemId, QString channelNumber);

private:
    QPointer<LayoutNavigationViewModel> m_navigation;
    QPointer<WebpageAddViewModel> m_webpageEditor;
};

} // namespace Corvane::Viewer
