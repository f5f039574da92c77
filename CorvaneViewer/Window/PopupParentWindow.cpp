#include "PopupParentWindow.h"

#include "Locale/LanguageManager.h"

#include <QQmlApplicationEngine>

namespace Corvane::Viewer {

PopupParentWindow::PopupParentWindow(QObject* parent)
    : QObject(parent)
{
    m_host.publishShared({"languageManager", "localeManager", "versionManager", "decoderManager",
                          "localSettingViewModel", "exportVideoProgressModel", "sequenceAddViewModel",
                          "manualDiscoveryViewModel", "autoDiscoveryViewModel", "webpageAddViewModel"});
    m_host.publish("popupService", this);
    connect(LanguageManager::getInstance(), &LanguageManager::languageChanged, this,
            &PopupParentWindow::ApplyLanguage);
    m_host.loadRoot(QString::fromLatin1(RootDocument));
}

void PopupParentWindow::ApplyLanguage()
{
    m_host.engine()->retranslate();
}

} // namespace Corvane::Viewer
