#pragma once

#include "BaseTreeModel.h"

#include <QCoreServiceEvent.h>
#include <Records/Device.h>
#include <Records/DeviceStatus.h>
#include <Records/Layout.h>
#include <Records/SequenceLayout.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <map>
#include <memory>
#include <string>

class BaseTreeItemInfo;
class LayoutTreeItemInfo;
class QCoreServiceManager;
class TreeItemModel;

namespace Corvane::Media {
class DragItemListModel;
}

// The monitoring panel's second tree: the layouts and the sequences of the
// logged-in user, each layout with its camera, web-page and local-file
// items, each sequence with its steps.
//
// The tree changes only on the core's events (the editing slots send
// requests and leave the nodes alone), except for the unsaved edits of an
// open tab, which add and remove item nodes at once and are undone when the
// tab closes without saving.
//
// Invariants: every layout node is in m_treeItemModelMap under its layout
// id and every item node under its item id; m_resourceItemIdsMap lists, per
// resource key (camera "device_channel", web page id, file URL), the item
// ids that show it, so a status or rename event reaches exactly those
// nodes; every sequence node is in m_sequenceItemModelMap. Steps are in no
// map. GUI thread only.
class LayoutTreeModel : public BaseTreeModel
{
    Q_OBJECT

public:
    // Over the process-wide bridge.
    explicit LayoutTreeModel(QObject* parent = nullptr);
    explicit LayoutTreeModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~LayoutTreeModel() override;

    void initializeTree();
    void clear();
    // The info of a layout node or a layout item node, or null.
    BaseTreeItemInfo* getItemInfo(const QString& uuid) const;

    TreeItemModel* layoutRoot() const { return m_layoutRootItem; }
    TreeItemModel* sequenceRoot() const { return m_sequenceRootItem; }
    TreeItemModel* findItem(const QString& uuid) const { return m_treeItemModelMap.value(uuid, nullptr); }
    TreeItemModel* findSequence(const QString& uuid) const { return m_sequenceItemModelMap.value(uuid, nullptr); }
    // The item ids that show a resource (empty when none).
    QSet<QString> itemIdsOf(const QString& resourceKey) const { return m_resourceItemIdsMap.value(resourceKey); }

signals:
    void invalidate();
    void expandRoot();
    void layoutAdded();
    void sequenceInfoChanged(QString sequenceName, QString sequenceId);

public slots:
    void changeDisplayName(const QString& uuid, int itemType, const QString& name);
    void dropSource(const QString& parentUuid, Corvane::Media::DragItemListModel* source);
    void deleteItems(const QString& v);
    void addLayoutItems(const QString& layoutId, const QVariantList& items);
    void removeLayoutItems(const QString& layoutId, const QList<QString>& itemIds);
    void updateLayoutItems(const QString& layoutId, const QVariantList& items);
    void updateLayoutProperty(const QString& layoutId, const QVariant& layoutModel);
    void tabClosedWithoutSave(const QList<QString>& itemIds);
    void makeNewLayout();

private slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

private:
    void SetupRootItems();
    // `shared`, where given, is `layout` as a record the node may keep.
    void AddTreeLayoutItem(const Corvane::Core::Layout& layout,
                           const std::shared_ptr<const Corvane::Core::Layout>& shared = nullptr);
    void AddLayoutContent(TreeItemModel* layoutNode, const QString& layoutId, const Corvane::Core::LayoutItem& item);
    void AddTreeSequenceItem(const Corvane::Core::SequenceLayout& sequence);
    void AddSequenceSteps(TreeItemModel* sequenceNode, const Corvane::Core::SequenceLayout& sequence);
    void AddCameraItem(const QString& layoutId, const QString& itemId, const QString& deviceId,
                       const QString& channelId);
    // The camera item under `layoutNode`, from the record's own ids.
    void AddCameraNode(TreeItemModel* layoutNode, const QString& itemId, const std::string& deviceId,
                       const std::string& channelId);
    void AddWebpageItem(const QString& layoutId, const QString& itemId, const QString& webpageId);
    void AddLocalFileItem(const QString& layoutId, const QString& itemId, const QString& fileUrl);
    void UpdateTreeLayoutItem(const Corvane::Core::Layout& layout);
    void UpdateTreeSequenceItem(const Corvane::Core::SequenceLayout& sequence);
    // Renames the steps that show the layout.
    void RenameSteps(const QString& layoutId, const QString& name, bool logEach);
    // Gives the steps that show the layout its new record, where their
    // view model is not made yet (a made one follows the core by itself).
    void ForwardToSteps(const Corvane::Core::Layout& layout);

    // Node bookkeeping shared by the builders and handlers.
    void appendNode(TreeItemModel* parent, TreeItemModel* node);
    void removeNode(TreeItemModel* node);
    void attachItem(TreeItemModel* layoutNode, BaseTreeItemInfo* info, const QString& resourceKey);
    // Takes an item node out of both maps (the node stays in the tree).
    void forgetItem(TreeItemModel* node);
    QList<TreeItemModel*> nodesOfKey(const QString& resourceKey) const;
    LayoutTreeItemInfo* layoutInfo(const QString& layoutId) const;
    // A layout the logged-in user may change: their own, and for drops
    // also not locked.
    bool isOwnLayout(const QString& layoutId, const char* operation) const;

    void Event_DeviceStatus(const QCoreServiceEventPtr& event);
    void Event_ChannelStatus(const QCoreServiceEventPtr& event);
    void Event_FullInfo(const QCoreServiceEventPtr& event);
    void Event_SaveLayout(const QCoreServiceEventPtr& event);
    void Event_RemoveLayouts(const QCoreServiceEventPtr& event);
    void Event_SaveSequenceLayout(const QCoreServiceEventPtr& event);
    void Event_RemoveSequenceLayout(const QCoreServiceEventPtr& event);
    void Event_SaveWebpage(const QCoreServiceEventPtr& event);
    void Event_RemoveWebpage(const QCoreServiceEventPtr& event);
    void Event_SaveChannels(const QCoreServiceEventPtr& event);
    void Event_UpdateDevices(const QCoreServiceEventPtr& event);
    void Event_SaveLayouts(const QCoreServiceEventPtr& event);

    void Request_UpdateLayout(const Corvane::Core::Layout& layout);
    void Request_UpdateSequenceLayout(const Corvane::Core::SequenceLayout& sequence);
    void Request_RemoveLayout(const QString& layoutId);
    void Request_RemoveSequenceLayout(const QString& sequenceId);

    // One copy of the devices and their statuses for a whole build (the
    // cache, the full information), in place while it lives; a copy per
    // item would cost more than the nodes themselves. Taken on the first
    // camera item, so a build that adds nothing (the full information after
    // the cache built the tree) copies nothing. `layouts`, where set, is
    // the cache's layouts the build walks, for the steps to look up.
    using SharedLayouts = std::map<std::string, std::shared_ptr<const Corvane::Core::Layout>>;
    class BuildSnapshot
    {
    public:
        explicit BuildSnapshot(LayoutTreeModel* model, const SharedLayouts* layouts = nullptr);
        ~BuildSnapshot();
        BuildSnapshot(const BuildSnapshot&) = delete;
        BuildSnapshot& operator=(const BuildSnapshot&) = delete;
        const std::map<std::string, Corvane::Core::Device>& devices() const;
        const std::map<std::string, Corvane::Core::DeviceStatus>& statuses() const;
        const SharedLayouts* layouts = nullptr;
        // A device's record and the texts its camera items show.
        struct DeviceTexts
        {
            const Corvane::Core::Device* record = nullptr;
            QString key;     // the id it was looked up by, as the items name it
            QString id;      // the record's own id
            QString address;
        };
        // Null when the snapshot has no such device. Valid until the next call.
        const DeviceTexts* deviceTexts(const std::string& deviceId) const;

    private:
        void load() const;
        LayoutTreeModel* m_model;
        mutable std::string m_lastDeviceId;
        mutable DeviceTexts m_lastTexts;
        mutable bool m_loaded = false;
        mutable std::map<std::string, Corvane::Core::Device> m_devices;
        mutable std::map<std::string, Corvane::Core::DeviceStatus> m_statuses;
    };

    QPointer<QCoreServiceManager> m_bridge;
    const BuildSnapshot* m_snapshot = nullptr;
    // A layout node being filled before it joins the tree: its items go in
    // without a row signal each, and the node joins with one.
    TreeItemModel* m_detachedNode = nullptr;
    TreeItemModel* m_layoutRootItem = nullptr;
    TreeItemModel* m_sequenceRootItem = nullptr;
    // Looked up per item and per status change, never walked in order.
    QHash<QString, TreeItemModel*> m_treeItemModelMap;
    QHash<QString, QSet<QString>> m_resourceItemIdsMap;
    QMap<QString, TreeItemModel*> m_sequenceItemModelMap;
};
