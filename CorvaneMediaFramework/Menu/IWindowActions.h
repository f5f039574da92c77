#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

namespace Corvane::Media {

// What the window that shows a media framework screen (a video wall, a
// timeline) does for that screen's menus: the actions that reach beyond the
// screen (another tab or window, the set-up, the searches). The viewer's
// windows implement it (WindowActions); the stand-alone player has none, and
// a menu then shows none of these entries.
//
// The QML of a screen gets the object as a property ("actions") and hands it
// to its menu models, which find this interface with qobject_cast.
class IWindowActions
{
public:
    virtual ~IWindowActions() = default;

    // Copies of these tiles' item models in a new tab of this window / in a
    // new window.
    virtual void openInNewTab(const QVariantList& itemModels) = 0;
    virtual void openInNewWindow(const QVariantList& itemModels) = 0;
    // The set-up's device list on these channels ("<device id>_<channel id>").
    virtual void openCameraSetup(const QStringList& channelKeys) = 0;
    // The web-page editor on this page.
    virtual void editWebpage(const QString& webpageId) = 0;
    // The event search on these channels and this time range (UTC
    // milliseconds), searched at once.
    virtual void openEventSearch(const QStringList& channelKeys, qint64 from, qint64 to) = 0;
    // The set-up's event log on these channels, searched at once.
    virtual void openEventLog(const QStringList& channelKeys) = 0;
};

} // namespace Corvane::Media

Q_DECLARE_INTERFACE(Corvane::Media::IWindowActions, "Corvane.Media.IWindowActions")

namespace Corvane::Media {

// The actions behind a QML property ("actions"), or null.
inline IWindowActions* windowActionsOf(QObject* object)
{
    return qobject_cast<IWindowActions*>(object);
}

} // namespace Corvane::Media
