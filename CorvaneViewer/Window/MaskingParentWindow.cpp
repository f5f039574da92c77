#include "MaskingParentWindow.h"

namespace Corvane::Viewer {

MaskingParentWindow::MaskingParentWindow(QObject* parent)
    : QObject(parent)
{
    m_host.publishShared({"logoManager", "filePathConveter", "loginViewModel", "userGroupModel", "languageManager",
                          "localeManager", "versionManager", "decoderManager", "gControllerManager",
                          "gPosMetaManager", "localSettingViewModel", "exportVideoProgressModel",
                          "passwordStrengthChecker"});
    m_host.publish("maskingService", this);
    m_host.loadRoot(QString::fromLatin1(RootDocument));
}

} // namespace Corvane::Viewer
