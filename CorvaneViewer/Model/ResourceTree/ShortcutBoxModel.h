#pragma once

#include "MenuEntry.h"
#include "MenuModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>

class ShortcutBoxListModel;

namespace Corvane::Viewer {

class IViewerActions;

// What the shortcut box shows its buttons for: which are in use (in the
// list model's order), the search setting and the
// state the check buttons show.
struct ShortcutBoxContext
{
    IViewerActions* window = nullptr; // the window's actions
    QObject* view = nullptr;          // the monitoring view: its QML functions
    QList<int> order;                 // the menu values in the box's order
    QList<bool> inUse;                // by menu value (ShortcutBoxListModel::getData)
    bool searchEnabled = true;
    bool fullScreen = false;
    bool channelNames = false;
    bool volumeOpen = false;
    bool alarmsWaiting = false;       // priority alarms not played while the panel is folded
    bool canClearLayout = false;      // the shown layout has tiles and may be edited
    bool canAutoRegister = false;
    bool isAdmin = false;             // the set-up and the device registration are the administrators'
    bool partnerEdition = false;      // one device registers at the partner's DDNS, not by P2P

    bool used(int menu) const { return menu >= 0 && menu < inUse.size() && inUse.at(menu); }
};

// The shortcut box of the monitoring view as a row of buttons (ModelButtonRow
// draws it): one entry per menu value of the shortcut box list that is in
// use, in its order, each with its action and the condition under which it
// is shown; the searches need the search setting. Rebuilt whenever the list
// or the state changes.
class ShortcutBoxModel : public Media::MenuModel
{
    Q_OBJECT
    Q_PROPERTY(QObject* shortcuts READ shortcuts WRITE setShortcuts NOTIFY inputChanged)
    Q_PROPERTY(QObject* actions READ actions WRITE setActions NOTIFY inputChanged)
    Q_PROPERTY(QObject* view READ view WRITE setView NOTIFY inputChanged)
    Q_PROPERTY(bool searchEnabled MEMBER m_searchEnabled NOTIFY inputChanged)
    Q_PROPERTY(bool fullScreen MEMBER m_fullScreen NOTIFY inputChanged)
    Q_PROPERTY(bool channelNames MEMBER m_channelNames NOTIFY inputChanged)
    Q_PROPERTY(bool volumeOpen MEMBER m_volumeOpen NOTIFY inputChanged)
    Q_PROPERTY(bool alarmsWaiting MEMBER m_alarmsWaiting NOTIFY inputChanged)
    Q_PROPERTY(bool canClearLayout MEMBER m_canClearLayout NOTIFY inputChanged)
    Q_PROPERTY(bool canAutoRegister MEMBER m_canAutoRegister NOTIFY inputChanged)
    Q_PROPERTY(bool isAdmin MEMBER m_isAdmin NOTIFY inputChanged)

public:
    using Entry = Media::MenuEntry<ShortcutBoxContext>;

    explicit ShortcutBoxModel(QObject* parent = nullptr);

    // The button of each menu value (TextSearch and HealthCheck have none).
    static const std::map<int, Entry>& entries();
    // The monitoring view's QML functions the buttons call, with their
    // argument counts.
    static std::vector<std::pair<const char*, int>> viewFunctions();
    // The source text of a menu value's button, for the edit pop-up.
    Q_INVOKABLE static QString textOf(int menu);
    static std::vector<Media::MenuRow> rowsFor(const ShortcutBoxContext& context);

    QObject* shortcuts() const;
    void setShortcuts(QObject* shortcuts);

    ShortcutBoxContext context() const;
    Q_INVOKABLE void rebuild();

    QObject* actions() const { return m_actions; }
    void setActions(QObject* value)
    {
        if (m_actions == value)
            return;
        m_actions = value;
        emit inputChanged();
    }
    QObject* view() const { return m_view; }
    void setView(QObject* value)
    {
        if (m_view == value)
            return;
        m_view = value;
        emit inputChanged();
    }

signals:
    void inputChanged();

private:
    QPointer<ShortcutBoxListModel> m_shortcuts;
    ShortcutBoxListModel* m_defaults; // the first-start choice, owned
    QPointer<QObject> m_actions;
    QPointer<QObject> m_view;
    bool m_searchEnabled = true;
    bool m_fullScreen = false;
    bool m_channelNames = false;
    bool m_volumeOpen = false;
    bool m_alarmsWaiting = false;
    bool m_canClearLayout = false;
    bool m_canAutoRegister = false;
    bool m_isAdmin = false;
};

} // namespace Corvane::Viewer
