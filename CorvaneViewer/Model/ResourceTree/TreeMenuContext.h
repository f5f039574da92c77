#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Corvane::Viewer {

class IViewerActions;

// What a menu of the resource or layout tree is opened on: the row, the
// selection, the logged-in user's rights and what the trees can do. Read
// by TreeMenuModel when the menu opens.
struct TreeMenuContext
{
    enum class Tree { Resource, Layout };
    // Which menu: one per kind of row, one per kind of selection, and the
    // expand menu of the space below the rows.
    enum class Kind {
        None,
        Root,
        Group,
        Camera,
        Webpage,
        LocalFileRoot,
        LocalFile,
        MultiItem,
        MultiChannel,
        Expand,
        LayoutRoot,
        Layout,
        SequenceRoot,
        Sequence,
    };

    struct Row
    {
        QString uuid;
        QString itemId; // a layout tree item's id within its layout
        QString displayName;
        int type = -1;
        QObject* info = nullptr; // the row's tree item info
    };

    Tree tree = Tree::Resource;
    Kind kind = Kind::None;
    QObject* view = nullptr;          // the tree panel: its QML functions
    IViewerActions* window = nullptr; // the window's actions
    Row row;                          // the row the menu was opened on
    QList<Row> selection;             // the selected rows, the row among them

    // The logged-in user (Part of the user group model): administrator,
    // playback and export rights.
    bool isAdmin = false;
    bool playback = false;
    bool exportVideo = false;
    // The local setting that enables the searches.
    bool searchEnabled = true;
    // The partner edition: a device is registered alone at the partner's
    // DDNS (by MAC address or serial number) instead of by P2P.
    bool partnerEdition = false;
    // The tree can check signatures; the order is by channel numbers.
    bool canVerify = false;
    bool sortByChannelNumber = false;
    // The groups the selection can move to (id, name).
    QList<QPair<QString, QString>> groups;
    // A layout node: its view model, whether it is the user's own, locked,
    // shared, saved; whether a sequence can be made (a layout exists).
    QObject* layoutViewModel = nullptr;
    bool ownLayout = false;
    bool locked = false;
    bool shared = false;
    bool saveStatus = true;
    bool layoutsExist = false;

    // The selected rows' uuids of one type.
    QStringList selected(int type) const
    {
        QStringList out;
        for (const Row& r : selection)
            if (r.type == type)
                out.append(r.uuid);
        return out;
    }
    // The device part of each selected camera ("<device>_<channel>"), once each.
    QStringList selectedDevices() const;
    bool allOfType(int type) const
    {
        for (const Row& r : selection)
            if (r.type != type)
                return false;
        return !selection.isEmpty();
    }
};

} // namespace Corvane::Viewer
