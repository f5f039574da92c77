/*
 * Fills a tree with user groups and, below each, the users who belong to it. readEmail takes
 * groups and users from the core's database and, for each group, adds the group node and then its
 * members. The members find their parent again through the index by group name, so the group has
 * to be added first. The same read runs on request and on the core events listed in the slot.
 */
#include "DeviceEmailTreeSourceModel.h"

#include <BaseTreeItemInfo.h>
#include <TreeItemModel.h>
#include <TreeLog.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/User.h>
#include <Records/UserGroup.h>

#include <QCoreApplication>

#include <map>
#include <string>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

DeviceEmailTreeSourceModel::DeviceEmailTreeSourceModel(QObject* parent)
    : DeviceEmailTreeSourceModel(QCoreServiceManager::Instance(), parent)
{
}

DeviceEmailTreeSourceModel::DeviceEmailTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : SelectionTreeSourceModel(parent)
    , m_bridge(bridge)
{
    // The e-mail tree's root and top item read "All user"; the top item is
    // the "every user" entry of the picker.
    m_rootItem->itemInfo()->setDisplayName(tr("All user"));
    // This type differs from EventEmail, so isSelectable turns the top item down, as it does the
    // group nodes.
    m_topItem->itemInfo()->setItemType(ItemKind::EventEmailAllUser);
    m_topItem->itemInfo()->setDisplayName(tr("All user"));
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &DeviceEmailTreeSourceModel::onCoreServiceEventTriggered);
}

bool DeviceEmailTreeSourceModel::isSelectable(int itemType) const
{
    return itemType == ItemKind::EventEmail;
}

void DeviceEmailTreeSourceModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case 10001: // full information
    case 10012: // device added
    case 10013: // devices removed
    case 10035: // devices updated
        readEmail();
        break;
    default:
        break;
    }
}

void DeviceEmailTreeSourceModel::readEmail()
{
    // Returns before the reset, so a tree that was already filled stays as it is when there is no
    // database.
    if (!m_bridge || !m_bridge->DB())
        return;
    beginResetModel();
    clearTree();
    treeDebug("DeviceEmailTreeSourceModel::readEmail()");
    const std::map<std::string, Corvane::Core::UserGroup> groups = m_bridge->DB()->GetUserGroups();
    const std::map<std::string, Corvane::Core::User> users = m_bridge->DB()->GetUsers();
    for (const auto& [groupId, group] : groups) {
        const QString groupName = QString::fromStdString(group.name);
        addGroupItem(groupName);
        // Users are added right after their own group, not in a second pass. If groups 1 and 2 are
        // both called Ops, the users of group 1 are placed while the name still leads to the first
        // node; afterwards it leads to the second. A user whose group id matches no group does not
        // appear.
        for (const auto& [userId, user] : users) {
            if (user.userGroupID != groupId)
                continue;
            treeDebug("DeviceEmailTreeSourceModel::readEmail() userID: {}, groupName: {}, userID: {}, userEmail: {}",
                      QString::fromStdString(userId), groupName, QString::fromStdString(user.name),
                      QString::fromStdString(user.email));
            addRecipientItem(QString::fromStdString(userId), groupName, QString::fromStdString(user.name),
                             QString::fromStdString(user.email));
        }
    }
    endResetModel();
}

void DeviceEmailTreeSourceModel::addGroupItem(const QString& groupName)
{
    treeDebug("DeviceEmailTreeSourceModel::addTreeEmailItem group:{} {}", groupName, QString());
    // Two groups of one name each get a node; the index keeps the later one.
    appendNode(m_topItem, makeInfo(groupName, ItemKind::EventEmailGroup, ItemState::Normal, groupName));
}

void DeviceEmailTreeSourceModel::addRecipientItem(const QString& userId, const QString& groupName,
                                                  const QString& userName, const QString& email)
{
    // A user without an address is still listed and can be selected, with this hint in the
    // brackets in place of the address. The text is looked up under the CorvaneLinguist context,
    // whereas tr() would search under this class's name.
    const QString address =
        email.isEmpty() ? QCoreApplication::translate("CorvaneLinguist", "Please set up your E-mail before using it.")
                        : email;
    TreeItemModel* parent = findItem(groupName);
    // The node info is created only after this check, so nothing is allocated for a recipient that
    // cannot be placed.
    if (!parent || userId.isEmpty())
        return;
    BaseTreeItemInfo* info =
        makeInfo(userId, ItemKind::EventEmail, ItemState::Normal, userName + QStringLiteral(" (") + address + QLatin1Char(')'));
    appendNode(parent, info);
    treeDebug("addTreeEmailItem action:{} ++", userId);
}
