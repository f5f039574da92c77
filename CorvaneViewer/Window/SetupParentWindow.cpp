#include "SetupParentWindow.h"

#include "PopupParentWindow.h"

namespace Corvane::Viewer {

SetupParentWindow::SetupParentWindow(QObject* parent, PopupParentWindow* popup)
    : QObject(parent)
{
    m_host.publishShared({"logoManager", "filePathConveter", "languageManager", "localeManager", "versionManager",
                          "decoderManager", "gControllerManager", "localSettingViewModel", "passwordStrengthChecker",
                          "z4PasswordStrengthChecker", "systemMaintenanceViewModel"});
    m_host.publish("setupService", this);
    m_host.loadRoot(QString::fromLatin1(RootDocument));
    if (popup)
        connect(this, &SetupParentWindow::setupMainView_openP2p, popup, &PopupParentWindow::openP2pView);
    emit initializeTree();
}

} // namespace Corvane::Viewer
