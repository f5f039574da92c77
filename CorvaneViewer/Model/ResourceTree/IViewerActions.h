#pragma once

#include "IWindowActions.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace Corvane::Media {
class DragItemListModel;
}

namespace Corvane::Viewer {

// What a viewer window does for its trees', tabs' and shortcut box's menus,
// beyond what the media framework's screens ask (IWindowActions). The
// window's WindowActions implements it; the trees reach it through this
// interface so that they stay below the windows.
class IViewerActions : public Media::IWindowActions
{
public:
    // The set-up at its home page, on these devices' entries, on its
    // add-device page.
    virtual void openSetup() = 0;
    virtual void openDeviceSetup(const QStringList& deviceIds) = 0;
    virtual void openAddDevice() = 0;
    // The registration of one device by its DDNS/P2P product id (in the
    // partner edition: by its MAC address or serial number at the partner's
    // DDNS).
    virtual void openDdnsP2pRegister() = 0;
    // The search window on one of its pages (event 0, AI 1, smart 2, text 3).
    virtual void openSearch(int page) = 0;
    virtual void openDashboard() = 0;
    virtual void openMasking() = 0;
    // The web-page editor on a new page.
    virtual void addWebpage() = 0;
    // New windows: empty, with these layouts, this sequence, these tree
    // items, this camera (device and channel) or file.
    virtual void openNewWindow() = 0;
    virtual void openLayoutsInNewWindow(const QStringList& layoutIds) = 0;
    virtual void openSequenceInNewWindow(const QString& sequenceId, const QString& name) = 0;
    virtual void openItemsInNewWindow(Corvane::Media::DragItemListModel* items) = 0;
    virtual void openMediaInNewWindow(int type, const QString& itemId, const QString& channelNumber) = 0;
    // The sequence editor on a new sequence, on this one; the message that a
    // sequence needs a layout.
    virtual void addSequence() = 0;
    virtual void editSequence(const QString& name, const QString& sequenceId) = 0;
    virtual void openSequenceAddCancelDialog() = 0;
};

} // namespace Corvane::Viewer

Q_DECLARE_INTERFACE(Corvane::Viewer::IViewerActions, "Corvane.Viewer.IViewerActions")
