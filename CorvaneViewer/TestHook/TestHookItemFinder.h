#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace Corvane::TestHook {

// Finds the program's windows and the objects of their QML documents by
// object name. A name may be a path "outer/inner": each part is searched
// among the objects below the previous match, which tells apart items of the
// same name in different places (the tiles of a grid, the rows of a list).
// Among several matches the visible ones come first; "index" picks one of
// them.
class TestHookItemFinder
{
public:
    struct Match
    {
        QQuickWindow* window = nullptr;
        QObject* object = nullptr;
    };

    // Every Qt Quick window of the program, hidden ones included, in the
    // order the application lists them.
    static QList<QQuickWindow*> windows();
    // "window": an index into windows() or a window's object name; absent:
    // the first visible window.
    static QQuickWindow* window(const QJsonObject& command, QString* error);
    // "name" (path), optional "window" and "index"; with "withText", the
    // shown item of that text at or below each match of the name (controls
    // that take clicks first), as an operator picks an entry by what it says.
    static Match find(const QJsonObject& command, QString* error);
    // The item that shows an object: the object itself, or the content item
    // of a popup.
    static QQuickItem* visualItem(QObject* object);
    // Every object below `root` (QObject children and Qt Quick child items).
    static QList<QObject*> descendants(QObject* root);
};

} // namespace Corvane::TestHook
