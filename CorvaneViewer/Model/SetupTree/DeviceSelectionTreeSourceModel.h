#pragma once

#include <BaseTreeModel.h>

#include <QCoreServiceEvent.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/DeviceStatus.h>
#include <Records/Group.h>

#include <QHash>
#include <QModelIndex>
#include <QSet>
#include <QString>

#include <map>
#include <string>

class BaseTreeItemInfo;
class QCoreServiceManager;
class TreeItemModel;

// The channel picker of the search screens: the channels in use of every
// device, arranged in the installation's resource groups, keeping only the
// channels that can serve the screen's kind of search. Built from the object
// cache and kept current by the core's events between builds. Channel items
// are keyed by device id + "_" + channel id; there are no device items.
class DeviceSelectionTreeSourceModel : public BaseTreeModel
{
    Q_OBJECT
    Q_PROPERTY(int searchType READ searchType WRITE setSearchType NOTIFY searchTypeChanged)

public:
    static const QString emptyUuidString;

    explicit DeviceSelectionTreeSourceModel(QObject* parent = nullptr);
    explicit DeviceSelectionTreeSourceModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~DeviceSelectionTreeSourceModel() override;

    int searchType() const { return m_searchType; }
    void setSearchType(int searchType);

    Q_INVOKABLE QModelIndex getModelIndex(QString guid) const;

    TreeItemModel* resourceRoot() const { return m_resourceRoot; }
    TreeItemModel* findItem(const QString& uuid) const { return m_items.value(uuid, nullptr); }

    // Whether a channel of `device` can serve a search of `searchType`.
    static bool passesCapability(int searchType, const Corvane::Core::Device& device,
                                 const Corvane::Core::DeviceChannel& channel);

signals:
    void invalidate();
    void searchTypeChanged();
    void treeInitialized();

public slots:
    void initializeTree();

private slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

private:
    using GroupMap = std::map<std::string, Corvane::Core::Group>;

    void clear();
    void AddTreeRootItems();
    TreeItemModel* AddTreeGroupItem(const Corvane::Core::Group& group);
    TreeItemModel* addGroupItem(const Corvane::Core::Group& group, const GroupMap& groups, QSet<QString>& visiting);
    void AddTreeChannelItems(const Corvane::Core::Device& device, const Corvane::Core::DeviceStatus& deviceStatus);
    using Mappings = std::map<std::string, std::string>; // channel key -> group id
    void addChannelItems(const Corvane::Core::Device& device, const Corvane::Core::DeviceStatus& deviceStatus,
                         const Mappings& mappings);
    // A full build from one snapshot of the groups, devices and mappings.
    void build(const GroupMap& groups, const std::map<std::string, Corvane::Core::Device>& devices,
               const std::map<std::string, Corvane::Core::DeviceStatus>& statuses);
    void AddTreeChannelItem(const Corvane::Core::DeviceChannel& channel);
    TreeItemModel* makeChannelNode(const Corvane::Core::Device& device, const Corvane::Core::DeviceChannel& channel,
                                   int state, int number);
    void RemoveTreeItem(const QString& uuid);
    void UpdateTreeGroupItem(const Corvane::Core::Group& group);

    void insertNode(TreeItemModel* parent, TreeItemModel* node);
    void moveNode(TreeItemModel* node, TreeItemModel* target);
    void forgetSubtree(TreeItemModel* node);
    bool isWithin(TreeItemModel* node, TreeItemModel* ancestor) const;
    GroupMap cachedGroups() const;
    void setChannelState(const std::string& deviceId, const std::string& channelId, int value, const char* line);

    void Event_DeviceStatus(const QCoreServiceEventPtr& event);
    void Event_ChannelStatus(const QCoreServiceEventPtr& event);
    void Event_FullInfo(const QCoreServiceEventPtr& event);
    void Event_RemoveDevices(const QCoreServiceEventPtr& event);
    void Event_SaveChannels(const QCoreServiceEventPtr& event);
    void Event_SaveGroup(const QCoreServiceEventPtr& event);
    void Event_RemoveGroup(const QCoreServiceEventPtr& event);
    void Event_AddGroupMapping(const QCoreServiceEventPtr& event);
    void Event_RemoveGroupMapping(const QCoreServiceEventPtr& event);
    void Event_UpdateGroupMapping(const QCoreServiceEventPtr& event);
    void Event_UpdateDevices(const QCoreServiceEventPtr& event);

    QCoreServiceManager* m_bridge = nullptr;
    TreeItemModel* m_resourceRoot = nullptr;
    QHash<QString, TreeItemModel*> m_items;
    int m_searchType = 0;
};
