#pragma once

#include "HostEngine.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace Corvane::Viewer {

class PopupParentWindow;

// Host of the event and object search window, shared by all viewer windows.
// Its exports report progress in the popup host's one progress window.
class SearchParentWindow : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* RootDocument = "qrc:/Qml/View/SearchParent.qml";

    SearchParentWindow(QObject* parent, PopupParentWindow* popup);
    QQmlApplicationEngine* engine() const { return m_host.engine(); }

signals:
    void eventSearchView_SetVisible(bool visible);
    void eventSearchView_SetSearchMenu(int menu);
    void eventSearchView_ResetFilter();
    void eventSearchView_SetChannelFilter(QStringList channelGuids);
    void eventSearchView_SetDateFilter(QVariant start, QVariant end);
    void eventSearchView_SearchByFilter();
    void eventSearchPopupOpenShortcutClicked(int menu);
    void exportProgressView_Open();
    void exportProgressView_ForceClose();
    void closeAll();
    void initializeTree();

private:
    HostEngine m_host;
};

} // namespace Corvane::Viewer
