#pragma once

#include "HostEngine.h"

#include <QObject>
#include <QPoint>
#include <QStringList>

namespace Corvane::Viewer {

// Host of the popups shared by all viewer windows: the sequence and web-page
// editors, device credential initialisation, remote-access registration and
// the one export progress window. Follows language changes at once.
class PopupParentWindow : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* RootDocument = "qrc:/Qml/View/PopupParent.qml";

    explicit PopupParentWindow(QObject* parent = nullptr);
    QQmlApplicationEngine* engine() const { return m_host.engine(); }

    // Where a window of this size goes to stand centred over the window the
    // operator works in (the one with the focus, else the first shown), kept
    // on that window's screen; the primary screen's centre without one.
    Q_INVOKABLE QPoint centredOverActiveWindow(int width, int height) const;

signals:
    void setupMainView_SetSetupVisible(bool visible);
    void setupMainView_GotoHome();
    void setupMainView_GotoSetup(int menu = 0);
    void setupMainView_SelectDeviceList(QStringList channels);
    void setupMainView_SelectDeviceListChannel(QStringList channels);
    void setupMainView_SearchEventLog();
    void setupMainView_SelectAddDevice();
    void addNewSequence();
    void editSequence(QString displayName, QString itemUuid);
    void openSequenceAddCancelDialog();
    void openInitializeDeviceCredentialView();
    void openP2pView();
    void webPageAddView_Open(QString title);
    void exportProgressView_Open();
    void exportProgressView_ForceClose();
    void closeAll();

public slots:
    void ApplyLanguage();

private:
    HostEngine m_host;
};

} // namespace Corvane::Viewer
