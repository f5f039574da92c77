/*
 * Turns a right-click on a tree row into the rows of a menu. Loosely typed sources (QObject
 * properties, invokable methods, list model roles) are read into one TreeMenuContext, and from
 * then on the choice of menu and the tests of its entries look at that snapshot alone. A missing
 * source leaves the context's defaults in place, so a panel need not set them all. The snapshot is
 * taken anew on each prepare call, and nothing of it is kept here but the menu's name.
 */
#include "TreeMenuModel.h"

#include "TreeMenus.h"
#include "IViewerActions.h"

#include <Define/CorvaneItemType.h>
#include <TreeSortSetting.h>
#include <Utility/VersionManager.h>

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QVariant>

namespace Corvane::Viewer {

namespace {

// A null info keeps type at -1, which kindFor takes as a click below the rows.
TreeMenuContext::Row rowOf(QObject* info)
{
    TreeMenuContext::Row row;
    if (!info)
        return row;
    row.info = info;
    row.uuid = info->property("uuid").toString();
    row.itemId = info->property("itemId").toString();
    row.displayName = info->property("displayName").toString();
    row.type = info->property("itemType").toInt();
    return row;
}

// The meta-object looks methods up by signature, so "getLayoutCount" is sought as
// "getLayoutCount()"; a method that takes arguments is not found.
bool has(const QObject* object, const char* method)
{
    return object && object->metaObject()->indexOfMethod(QByteArray(method).append("()").constData()) >= 0;
}

// What the tree model and the sequence editor's model answer; false and 0
// without them.
bool askBool(QObject* object, const char* method)
{
    bool value = false;
    // A direct connection runs the method before invokeMethod returns; a queued one could not
    // deliver a return value.
    if (has(object, method))
        QMetaObject::invokeMethod(object, method, Qt::DirectConnection, Q_RETURN_ARG(bool, value));
    return value;
}
int askInt(QObject* object, const char* method)
{
    int value = 0;
    if (has(object, method))
        QMetaObject::invokeMethod(object, method, Qt::DirectConnection, Q_RETURN_ARG(int, value));
    return value;
}

} // namespace

TreeMenuModel::TreeMenuModel(QObject* parent)
    : MenuModel(parent)
{
}

void TreeMenuModel::setTree(int tree)
{
    m_tree = tree == 1 ? TreeMenuContext::Tree::Layout : TreeMenuContext::Tree::Resource;
    emit changed();
}

TreeMenuContext TreeMenuModel::contextFor(QObject* rowInfo, const QVariantList& selectedInfos) const
{
    using Type = CorvaneViewerDefine::CorvaneItemType;
    TreeMenuContext c;
    c.tree = m_tree;
    c.view = m_view;
    // Null when the object is unset or does not implement the interface; the entries that need the
    // window are then hidden.
    c.window = qobject_cast<IViewerActions*>(m_actions.data());
    c.row = rowOf(rowInfo);
    for (const QVariant& info : selectedInfos)
        if (QObject* object = info.value<QObject*>())
            c.selection.append(rowOf(object));
    // A click on an unselected row counts as a selection of that row, so tests such as allOfType
    // work for one row as for several.
    if (c.selection.isEmpty() && rowInfo)
        c.selection.append(c.row);
    if (m_rights) {
        c.isAdmin = m_rights->property("isAdmin").toBool();
        c.playback = m_rights->property("playback").toBool();
        c.exportVideo = m_rights->property("exportVideo").toBool();
    }
    // Without the isValid check a settings object lacking the property would read as false and
    // switch the searches off.
    if (m_localSettings && m_localSettings->property("enableSearch").isValid())
        c.searchEnabled = m_localSettings->property("enableSearch").toBool();
    c.canVerify = askBool(m_treeModel, "hasSignatureVerifier");
    c.layoutsExist = askInt(m_sequences, "getLayoutCount") > 0;
    if (auto* groups = qobject_cast<QAbstractItemModel*>(m_groups)) {
        const QHash<int, QByteArray> roles = groups->roleNames();
        const int idRole = roles.key("groupId", -1);
        const int nameRole = roles.key("groupName", -1);
        for (int i = 0; i < groups->rowCount(); ++i) {
            const QModelIndex at = groups->index(i, 0);
            c.groups.append({groups->data(at, idRole).toString(), groups->data(at, nameRole).toString()});
        }
    }
    c.sortByChannelNumber = TreeSortSetting::instance()->sortByChannelNumber();
    c.partnerEdition = Corvane::VersionManager::Instance()->z4Support() != 0;
    if (c.row.type == Type::Layout && rowInfo) {
        c.layoutViewModel = rowInfo->property("layoutViewModel").value<QObject*>();
        c.saveStatus = rowInfo->property("saveStatus").toBool();
        if (c.layoutViewModel) {
            const QString owner = c.layoutViewModel->property("ownerId").toString();
            const QString login = c.layoutViewModel->property("loginId").toString();
            const QString user = m_rights ? m_rights->property("userId").toString() : QString();
            c.ownLayout = owner == user;
            c.locked = c.layoutViewModel->property("locked").toBool();
            // An unknown id on either side counts as not shared: owner "a" with login "b" is
            // shared, owner "" with login "b" is not.
            c.shared = !login.isEmpty() && !owner.isEmpty() && login != owner;
        }
    }
    // Comes last, since kindFor reads the row, the selection, the tree and isAdmin from the filled
    // context.
    c.kind = TreeMenus::kindFor(c);
    return c;
}

QString TreeMenuModel::prepare(QObject* rowInfo, const QVariantList& selectedInfos)
{
    const TreeMenuContext c = contextFor(rowInfo, selectedInfos);
    // The rows are in place before menuNameChanged goes out, so a listener finds the entries of
    // the new menu.
    setRows(Media::MenuRows(TreeMenus::table(c.kind), c));
    const QString name = c.kind == TreeMenuContext::Kind::None ? QString()
                                                                : QString::fromLatin1(TreeMenus::objectName(c.tree, c.kind));
    if (name != m_menuName) {
        m_menuName = name;
        emit menuNameChanged();
    }
    // A menu whose entries are all hidden is reported as none, although m_menuName still holds its
    // name.
    return count() > 0 ? name : QString();
}

} // namespace Corvane::Viewer
