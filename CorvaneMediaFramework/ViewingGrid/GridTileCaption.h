#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace Corvane::Media {

// The name a tile of the grid shows in its top-left corner, and when: with
// the tile's overlay controls (the focused tile), or on every tile while
// the window's "item names are always shown" setting (DisplayOsd) is on;
// never while the tile is dragged, nor on a tile too small to hold it.
class GridTileCaption : public QObject
{
    Q_OBJECT
public:
    static constexpr double kMinWidth = 60;
    static constexpr double kMinHeight = 30;

    using QObject::QObject;

    // itemType: MediaLayoutItemViewModel::ItemType. A camera shows its
    // channel's name and a local video its file name, as its player reports
    // them (a local video whose player has not named it yet: its file
    // name); a zoom target its source's name; a web page its page name; an
    // image its file name.
    Q_INVOKABLE static QString itemName(int itemType, const QString& mediaName, const QString& webPageName,
                                        const QUrl& localResource);
    Q_INVOKABLE static bool nameVisible(bool controlsShown, bool namesAlwaysShown, bool dragged, double width,
                                        double height);
    // The last part of a file's address, percent-decoded.
    Q_INVOKABLE static QString fileName(const QUrl& url);
};

} // namespace Corvane::Media
