#pragma once

#include "MenuEntry.h"
#include "MenuModel.h"

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace Corvane::Viewer {

class IViewerActions;

// What a tab's menu is opened on: the tab, its layout's state, and what
// the window and the tab area can do.
struct TabMenuContext
{
    IViewerActions* window = nullptr; // the window's actions
    QObject* area = nullptr;          // the tab area: its QML functions
    int tab = -1;
    bool isLayout = true; // a layout's tab (else a sequence's)
    bool saveStatus = true;
    bool locked = false;
    bool shared = false;
    bool paused = false;
};

// The menu of a tab of the tab bar (new tab or window, save, save as, pause
// a sequence, close), drawn by a ModelMenu; prepare() reads the tab.
class TabMenuModel : public Media::MenuModel
{
    Q_OBJECT
    Q_PROPERTY(QObject* area MEMBER m_area NOTIFY changed)
    Q_PROPERTY(QObject* actions MEMBER m_actions NOTIFY changed)

public:
    using Entry = Media::MenuEntry<TabMenuContext>;
    explicit TabMenuModel(QObject* parent = nullptr);

    static const std::vector<Entry>& entries();
    // The tab area's QML functions the entries call, with their argument
    // counts.
    static std::vector<std::pair<const char*, int>> areaFunctions();

    // The menu of tab `index`: its page (a LayoutTabPage) tells its layout.
    Q_INVOKABLE void prepare(int index, QObject* page);

signals:
    void changed();

private:
    QObject* m_area = nullptr;
    QObject* m_actions = nullptr;
};

} // namespace Corvane::Viewer
