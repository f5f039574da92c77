#pragma once

#include "HostEngine.h"

#include <QObject>
#include <QStringList>

namespace Corvane::Viewer {

class PopupParentWindow;

// Host of the set-up window, shared by all viewer windows.
class SetupParentWindow : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* RootDocument = "qrc:/Qml/View/SetupParent.qml";

    SetupParentWindow(QObject* parent, PopupParentWindow* popup);
    QQmlApplicationEngine* engine() const { return m_host.engine(); }

signals:
    void setupMainView_SetSetupVisible(bool visible);
    void setupMainView_GotoHome();
    void setupMainView_GotoSetup(int menu = 0);
    void setupMainView_SelectDeviceList(QStringList channels);
    void setupMainView_SelectDeviceListChannel(QStringList channels);
    void setupMainView_SetEventLogChannelFilter(QStringList channelGuids);
    void setupMainView_SearchEventLog();
    void setupMainView_SelectAddDevice();
    void setupMainView_openP2p();
    void closeAll();
    void initializeTree();

private:
    HostEngine m_host;
};

} // namespace Corvane::Viewer
