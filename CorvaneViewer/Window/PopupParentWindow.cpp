/*
 * Sets up the engine that runs the shared popups and works out where they stand. The names are
 * published before the root document loads, so its bindings can find them, and QML reaches the
 * placement code through `popupService`.
 */
#include "PopupParentWindow.h"

#include "Locale/LanguageManager.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QRect>
#include <QScreen>
#include <QWindow>

#include <algorithm>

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

QPoint PopupParentWindow::centredOverActiveWindow(int width, int height) const
{
    const QWindow* over = QGuiApplication::focusWindow();
    if (!over) {
        for (const QWindow* window : QGuiApplication::topLevelWindows())
            if (window->isVisible() && window->type() != Qt::Popup) {
                over = window;
                break;
            }
    }
    QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    // With no screen the area shrinks to the popup's own size, and the clamps below then yield (0,
    // 0).
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, width, height);
    const QPoint centre = over ? over->frameGeometry().center() : area.center();
    // QRect::right() is the last column inside, hence the + 1: on an area from 0 to 1919, a 400
    // wide popup centred at 1900 moves from 1700 to 1520. The outer max wins for an oversized
    // popup, which keeps its left edge on screen.
    const int x = std::max(area.left(), std::min(centre.x() - width / 2, area.right() + 1 - width));
    const int y = std::max(area.top(), std::min(centre.y() - height / 2, area.bottom() + 1 - height));
    return {x, y};
}

void PopupParentWindow::ApplyLanguage()
{
    m_host.engine()->retranslate();
}

} // namespace Corvane::Viewer
