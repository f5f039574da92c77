#include "WindowActions.h"

#include "LayoutNavigationViewModel.h"
#include "WebpageAddViewModel.h"

#include <QDateTime>
#include <QDebug>

namespace Corvane::Viewer {

WindowActions::WindowActions(QObject* parent)
    : QObject(parent)
{
}

void WindowActions::setNavigation(LayoutNavigationViewModel* navigation)
{
    m_navigation = navigation;
}

void WindowActions::setWebpageEditor(WebpageAddViewModel* editor)
{
    m_webpageEditor = editor;
}

void WindowActions::openInNewTab(const QVariantList& itemModels)
{
    if (!m_navigation) {
        qWarning() << "[WindowActions] openInNewTab: the window has no tabs";
        return;
    }
    // The new tab is the shown one once it is made; the items go to its grid.
    m_navigation->makeNewTab();
    emit m_navigation->gridItemsMediaOpen(itemModels);
}

void WindowActions::openInNewWindow(const QVariantList& itemModels)
{
    emit newWindowWithGridItems(itemModels);
}

void WindowActions::openCameraSetup(const QStringList& channelKeys)
{
    emit setupMainView_GotoSetup(DeviceListPage);
    emit setupMainView_SelectDeviceListChannel(channelKeys);
}

void WindowActions::editWebpage(const QString& webpageId)
{
    if (m_webpageEditor)
        m_webpageEditor->setWebpage(webpageId);
    emit webPageAddView_Open(QString::fromLatin1(ModifyWebpageTitle));
}

void WindowActions::openEventSearch(const QStringList& channelKeys, qint64 from, qint64 to)
{
    // The filters are those of the event search page: it is the one shown.
    emit eventSearchView_SetSearchMenu(EventSearchPage);
    emit eventSearchView_SetVisible(true);
    emit eventSearchView_ResetFilter();
    if (!channelKeys.isEmpty())
        emit eventSearchView_SetChannelFilter(channelKeys);
    if (from > 0 && to > 0)
        emit eventSearchView_SetDateFilter(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    emit eventSearchView_SearchByFilter();
}

void WindowActions::openEventLog(const QStringList& channelKeys)
{
    emit setupMainView_SetEventLogChannelFilter(channelKeys);
    emit setupMainView_GotoSetup(EventLogPage);
    emit setupMainView_SearchEventLog();
}

void WindowActions::openSetup()
{
    emit setupMainView_SetSetupVisible(true);
    emit setupMainView_GotoHome();
}

void WindowActions::openDeviceSetup(const QStringList& deviceIds)
{
    emit setupMainView_GotoSetup(DeviceListPage);
    emit setupMainView_SelectDeviceList(deviceIds);
}

void WindowActions::openAddDevice()
{
    emit setupMainView_SelectAddDevice();
}

void WindowActions::openDdnsP2pRegister()
{
    emit openP2pView();
}

void WindowActions::openSearch(int page)
{
    if (page < EventSearchPage || page > TextSearchPage) {
        qWarning() << "[WindowActions] openSearch: no search page" << page;
        return;
    }
    emit eventSearchPopupOpenShortcutClicked(page);
}

void WindowActions::openDashboard()
{
    emit healthMonitoringView_SetVisible(true);
}

void WindowActions::openMasking()
{
    emit maskingView_Open();
}

void WindowActions::addWebpage()
{
    if (m_webpageEditor)
        m_webpageEditor->resetModel();
    emit webPageAddView_Open(QString::fromLatin1(NewWebpageTitle));
}

void WindowActions::openNewWindow()
{
    emit newWindowRequested();
}

void WindowActions::openLayoutsInNewWindow(const QStringList& layoutIds)
{
    emit newWindowWithLayouts(layoutIds);
}

void WindowActions::openSequenceInNewWindow(const QString& sequenceId, const QString& name)
{
    emit newWindowWithSequence(sequenceId, name);
}

void WindowActions::openItemsInNewWindow(Corvane::Media::DragItemListModel* items)
{
    if (items)
        emit newWindowWithItems(items);
}

void WindowActions::openMediaInNewWindow(int type, const QString& itemId, const QString& channelNumber)
{
    emit newWindowWithMedia(type, itemId, channelNumber);
}

void WindowActions::addSequence()
{
    emit addNewSequence();
}

void WindowActions::openSequenceAddCancelDialog()
{
    emit sequenceNeedsLayout();
}

void WindowActions::editSequence(const QString& name, const QString& sequenceId)
{
    emit editSequenceRequested(name, sequenceId);
}

} // namespace Corvane::Viewer
