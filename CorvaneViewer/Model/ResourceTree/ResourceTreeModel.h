#pragma once

#include "BaseTreeModel.h"

#include <QCoreServiceEvent.h>
#include <QCoreServiceReply.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/DeviceStatus.h>
#include <Records/Group.h>
#include <Records/Webpage.h>

#include <QFileSystemWatcher>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <string>

class QCoreServiceManager;
class TreeSignatureVerifier;

// The resource panel's tree: the user's groups (nested to any depth), the
// cameras of the registered devices and the web pages under the resource
// root, and the local recording folder under the local-file root, with the
// folders exports went to and the files the user opened, for the session.
//
// The tree is built from the bridge's object cache and changes only when a
// core event arrives: the editing slots work out the requests, check that
// the logged-in user may edit resources, send them and leave the tree alone;
// the core stores the change and publishes the event that moves, adds,
// renames or removes the nodes, in every window alike.
//
// Invariants: every node but the invisible root and the local-file root is
// in m_treeItemModelMap under its uuid, and a node leaving the tree leaves
// the map in the same step. GUI thread only.
class ResourceTreeModel : public BaseTreeModel
{
    Q_OBJECT

public:
    static const QString emptyUuidString;

    // Over the process-wide bridge.
    explicit ResourceTreeModel(QObject* parent = nullptr);
    // Over the given bridge (tests give one over a stand-in core).
    explicit ResourceTreeModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~ResourceTreeModel() override;

    // Until set, verification is not available and files stay Normal.
    void setSignatureVerifier(TreeSignatureVerifier* verifier) { m_verifier = verifier; }
    // Whether signatures can be checked: the menus offer verify entries
    // only then.
    Q_INVOKABLE bool hasSignatureVerifier() const { return m_verifier != nullptr; }

    TreeItemModel* findItem(const QString& uuid) const { return m_treeItemModelMap.value(uuid, nullptr); }
    TreeItemModel* resourceRoot() const { return m_resourceRoot; }
    TreeItemModel* localFileRoot() const { return m_localFileRoot; }

    // Builders (the cache fill, the full-information event and the handlers).
    TreeItemModel* AddTreeGroupItem(const Corvane::Core::Group& group);
    void AddTreeChannelItems(const Corvane::Core::Device& device, const Corvane::Core::DeviceStatus& status);
    void AddTreeWebpageItem(const Corvane::Core::Webpage& webpage);
    void AddTreeChannelItem(const Corvane::Core::DeviceChannel& channel);
    void AddTreeLocalDirItem(const QString& dirKey);
    void AddTreeLocalFileItem(TreeItemModel* parent, const QString& fileKey);

    void removeTreeItem(const QString& uuid);
    void UpdateTreeGroupItem(const Corvane::Core::Group& group);
    // True when a proper ancestor of the group is in `groupIds`.
    bool hasAncestorIn(const QString& groupId, const QSet<QString>& groupIds) const;
    // True when `targetId` is the group or lies below it.
    bool isGroupWithin(const QString& groupId, const QString& targetId) const;
    // Moves `items` (node uuids) into the group `target` (emptyUuidString:
    // the top level) with the fewest requests; changes no node.
    void ChangeParentGroup(const QString& target, const QStringList& items);

signals:
    void invalidate();
    void expandRoot();
    void expandSelectedIndex();
    void verifyFinished();

public slots:
    // `items`: the dragged rows, each a map or an object with "uuid" and
    // "itemType".
    bool checkAcceptable(const QString& parentUuid, const QVariantList& items);
    void moveGroup(const QString& groupId, const QStringList& itemList);
    void dropSource(const QModelIndex& itemIndex, const QString& parentUuid, const QVariantList& items);
    void deleteItems(const QStringList& groups, const QStringList& cameras, const QStringList& webpages,
                     const QStringList& localFiles, bool removeChannels);
    void deleteItems(const QStringList& groups, const QStringList& cameras, const QStringList& webpages,
                     const QStringList& localFiles);
    void newGroupWithChannels(const QString& groupName, const QStringList& cameras, const QStringList& webpages);
    void changeDisplayName(const QString& uuid, int itemType, const QString& name);
    void addGroup(const QModelIndex& parentIndex, const QString& name);
    // A media file the user opened (its URL): listed under the local-file
    // root for the session unless a listed folder holds it already.
    void addLocalFile(const QString& fileUrl);
    void removeLocalFile(const QString& fileUrl);
    // Lists the media files of `folder` (where an export, a snapshot or a
    // local recording was written): the recording folder and its direct
    // sub-folders are listed anyway; any other folder gets a node of its
    // own for the session. Reloads the branch either way.
    Q_INVOKABLE void listLocalFolder(const QString& folder);
    void openLocalDirPath(const QString& dirPath);
    void reloadFileItems();
    void onEndExport(const QString& fileDir);
    void onLocalRecordingPathChanged();
    void verifySignature(const QStringList& kvxList);
    void initializeTree();
    void clear();

    void onCoreServiceEvent(const QCoreServiceEventPtr& event);

private:
    struct LocalListing
    {
        QMap<QString, QStringList> folders; // folder key -> file keys
        QSet<QString> present;              // every folder and file key found
    };

    void initializeRootItems();
    void insertNode(TreeItemModel* parent, TreeItemModel* node);
    void moveNode(TreeItemModel* node, TreeItemModel* target);
    void removeNode(TreeItemModel* node);
    void forgetSubtree(TreeItemModel* node);
    TreeItemModel* buildCamera(TreeItemModel* parent, const QString& key, const QString& name,
                               const QString& modelName, const QString& deviceName, const QString& address,
                               int channelNumber, int status);
    using Mappings = std::map<std::string, std::string>; // resource id -> group id
    Mappings cachedMappings() const;
    void addChannelItems(const Corvane::Core::Device& device, const Corvane::Core::DeviceStatus& status,
                         const Mappings& mappings);
    void addWebpageItem(const Corvane::Core::Webpage& webpage, const Mappings& mappings);
    TreeItemModel* groupNodeOrRoot(const QString& groupId) const;
    TreeItemModel* mappedParent(const Mappings& mappings, const std::string& itemId) const;
    TreeItemModel* addGroupItem(const Corvane::Core::Group& group, const std::map<std::string, Corvane::Core::Group>& groups,
                                QSet<QString>& visiting);
    void fill(const std::map<std::string, Corvane::Core::Group>& groups,
              const std::map<std::string, Corvane::Core::Device>& devices,
              const std::map<std::string, Corvane::Core::DeviceStatus>& statuses,
              const std::map<std::string, Corvane::Core::Webpage>& webpages);
    std::map<std::string, Corvane::Core::Group> cachedGroups() const;

    // Rights: the logged-in user must be an administrator to change the
    // shared tree; the core checks the same again.
    bool userMayEdit(const char* operation) const;

    // Core events.
    void Event_DeviceStatus(const QCoreServiceEventPtr& event);
    void Event_ChannelStatus(const QCoreServiceEventPtr& event);
    void Event_FullInfo(const QCoreServiceEventPtr& event);
    void Event_SaveWebpage(const QCoreServiceEventPtr& event);
    void Event_RemoveWebpages(const QCoreServiceEventPtr& event);
    void Event_RemoveDevices(const QCoreServiceEventPtr& event);
    void Event_SaveChannels(const QCoreServiceEventPtr& event);
    void Event_SaveGroup(const QCoreServiceEventPtr& event);
    void Event_RemoveGroup(const QCoreServiceEventPtr& event);
    void Event_AddGroupMapping(const QCoreServiceEventPtr& event);
    void Event_RemoveGroupMapping(const QCoreServiceEventPtr& event);
    void Event_UpdateGroupMapping(const QCoreServiceEventPtr& event);
    void Event_UpdateDevices(const QCoreServiceEventPtr& event);
    void Event_UpdateLocalFileIcon(const QCoreServiceEventPtr& event);

    // Requests; every answer is only logged.
    void Request_UpdateGroup(const Corvane::Core::Group& group);
    void Request_RemoveGroup(const QString& groupId);
    void Request_AddGroupMapping(const QString& groupId, const QStringList& uuids);
    void Request_RemoveGroupMapping(const QString& groupId, const QStringList& uuids);
    void Request_UpdateGroupMapping(const QString& sourceId, const QString& targetId, const QStringList& uuids);
    void Request_SaveChannels(const std::vector<Corvane::Core::DeviceChannel>& channels);
    void Request_SaveWebpage(const Corvane::Core::Webpage& webpage);
    void Request_RemoveWebpage(const QStringList& webpageIds);
    void collectGroupContents(const QString& groupId, QStringList& order, QSet<QString>& groupSet,
                              QSet<QString>& itemSet) const;

    // Local files.
    LocalListing GetLocalDirs();
    void scanFolder(const QString& folderKey, const QString& path, LocalListing& listing) const;
    QString localRecordingPath() const;
    // Whether `folder` is the recording folder or one of its direct
    // sub-folders (and so is listed anyway).
    bool inRecordingFolders(const QString& folder) const;
    QMap<QString, int> verifierResults() const;
    void cancelVerify(const QString& key);

    QPointer<QCoreServiceManager> m_bridge;
    TreeSignatureVerifier* m_verifier = nullptr;
    TreeItemModel* m_resourceRoot = nullptr;
    TreeItemModel* m_localFileRoot = nullptr;
    QMap<QString, TreeItemModel*> m_treeItemModelMap;
    QFileSystemWatcher m_fileWatcher;
    // Outside the recording folder, for the session: folders written to
    // and files opened by the user (clean absolute paths, in order).
    QStringList m_shownFolders;
    QStringList m_shownFiles;
};
