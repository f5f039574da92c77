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
    Q_PROPERTY(QObject* area READ area WRITE setArea NOTIFY changed)
    Q_PROPERTY(QObject* actions READ actions WRITE setActions NOTIFY changed)

public:
    using Entry = Media::MenuEntry<TabMenuContext>;
    explicit TabMenuModel(QObject* parent = nullptr);

    static const std::vector<Entry>& entries();
    // The tab area's QML functions the entries call, with their argument
    // counts.
    static std::vector<std::pair<const char*, int>> areaFunctions();

    // The menu of tab `index`: its page (a LayoutTabPage) tells its layout.
    Q_INVOKABLE void prepare(int index, QObject* page);

    QObject* area() const { return m_area; }
    void setArea(QObject* value)
    {
        if (m_area == value)
            return;
        m_area = value;
        emit changed();
    }
    QObject* actions() const { return m_actions; }
    void setActions(QObject* value)
    {
        if (m_actions == value)
            return;
        m_actions = value;
        emit changed();
    }

signals:
    void changed();

private:
    QPointer<QObject> m_area;
    QPointer<QObject> m_actions;
};

} // namespace Corvane::Viewer
