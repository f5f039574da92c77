#include "ContextMenuGroupListModel.h"

#include "TreeLog.h"

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

ContextMenuGroupListModel::ContextMenuGroupListModel(QCoreServiceManager* bridge, QObject* parent)
    : QAbstractListModel(parent)
    , m_bridge(bridge)
{
    m_roleNames.insert(GroupIdRole, QByteArrayLiteral("groupId"));
    m_roleNames.insert(GroupNameRole, QByteArrayLiteral("groupName"));
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &ContextMenuGroupListModel::onCoreServiceEventTriggered);
}

ContextMenuGroupListModel::~ContextMenuGroupListModel()
{
    qDebug() << "~ContextMenuGroupListModel()";
}

int ContextMenuGroupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant ContextMenuGroupListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    if (role == GroupIdRole)
        return row.id;
    if (role == GroupNameRole)
        return row.name;
    return {};
}

void ContextMenuGroupListModel::appendGroups(const std::map<std::string, Corvane::Core::Group>& groups)
{
    for (const auto& [id, group] : groups) {
        const int row = m_rows.size();
        beginInsertRows(QModelIndex(), row, row);
        m_rows.append({QString::fromStdString(group.name), QString::fromStdString(id)});
        endInsertRows();
    }
}

void ContextMenuGroupListModel::initializeTree()
{
    qDebug() << "ContextMenuGroupListModel::initializeTree()";
    if (m_bridge && m_bridge->DB())
        appendGroups(m_bridge->DB()->GetGroups());
}

void ContextMenuGroupListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ContextMenuGroupListModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case 10001:
        // A second full information (a new login) replaces the list rather
        // than listing every group twice.
        if (const auto* full = dynamic_cast<const Corvane::Core::FullInfoEvent*>(event->eventData.get())) {
            clear();
            appendGroups(full->groups);
        }
        break;
    case 10030:
    case 10031:
        clear();
        initializeTree();
        break;
    default:
        break;
    }
}
