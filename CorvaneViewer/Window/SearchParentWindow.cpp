/*
 * Runs the search window's QML under the name `searchService` and hands its export progress
 * signals on to the popup host.
 */
#include "SearchParentWindow.h"

#include "PopupParentWindow.h"

namespace Corvane::Viewer {

SearchParentWindow::SearchParentWindow(QObject* parent, PopupParentWindow* popup)
    : QObject(parent)
{
    m_host.publishShared({"logoManager", "filePathConveter", "loginViewModel", "userGroupModel", "languageManager",
                          "localeManager", "versionManager", "decoderManager", "gControllerManager",
                          "gPosMetaManager", "localSettingViewModel", "exportVideoProgressModel", "passwordStrengthChecker",
                          "eventListViewModel", "objectSearchViewModel", "smartSearchViewModel",
                          "textSearchViewModel"});
    m_host.publish("searchService", this);
    m_host.loadRoot(QString::fromLatin1(RootDocument));
    // Without a popup host the export signals are not forwarded from here.
    if (popup) {
        connect(this, &SearchParentWindow::exportProgressView_Open, popup,
                &PopupParentWindow::exportProgressView_Open);
        connect(this, &SearchParentWindow::exportProgressView_ForceClose, popup,
                &PopupParentWindow::exportProgressView_ForceClose);
    }
    // Emitted last because a signal reaches only connections that already exist: handlers in the
    // root document need it loaded first, and a caller that connects after construction misses
    // this one.
    emit initializeTree();
}

} // namespace Corvane::Viewer
