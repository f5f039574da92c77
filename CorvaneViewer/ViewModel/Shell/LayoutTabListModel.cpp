#include "LayoutTabListModel.h"

#include "LayoutTabModel.h"

#include <Log.h>

LayoutTabListModel::LayoutTabListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

LayoutTabListModel::~LayoutTabListModel()
{
    qDeleteAll(m_tabs);
}

int LayoutTabListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_tabs.size();
}

QVariant LayoutTabListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LayoutTabModel* tab = m_tabs.at(index.row());
    switch (role) {
    case ItemTypeRole:
        return tab->itemType();
    case Qt::DisplayRole:
    case TextRole:
        return tab->text();
    case UuidRole:
        return tab->uuid();
    case TabRole:
        return QVariant::fromValue(const_cast<LayoutTabModel*>(tab));
    default:
        return {};
    }
}

QHash<int, QByteArray> LayoutTabListModel::roleNames() const
{
    return {{ItemTypeRole, "itemType"}, {TextRole, "text"}, {UuidRole, "uuid"}, {TabRole, "tabModel"}};
}

LayoutTabModel* LayoutTabListModel::at(int row) const
{
    return row >= 0 && row < m_tabs.size() ? m_tabs.at(row) : nullptr;
}

void LayoutTabListModel::append(LayoutTabModel* tab)
{
    if (!tab)
        return;
    tab->setParent(nullptr);
    const int row = m_tabs.size();
    beginInsertRows(QModelIndex(), row, row);
    m_tabs.append(tab);
    // A renamed tab repaints its row.
    connect(tab, &LayoutTabModel::textChanged, this, [this, tab] {
        const int at = m_tabs.indexOf(tab);
        if (at >= 0)
            emit dataChanged(index(at), index(at), {TextRole, Qt::DisplayRole});
    });
    endInsertRows();
    emit countChanged();
}

void LayoutTabListModel::removeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    LayoutTabModel* tab = m_tabs.takeAt(row);
    endRemoveRows();
    delete tab;
    emit countChanged();
}

bool LayoutTabListModel::closeTab(const QString& layoutId)
{
    for (int row = 0; row < m_tabs.size(); ++row) {
        if (m_tabs.at(row)->uuid() == layoutId) {
            removeRow(row);
            return true;
        }
    }
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutTabListModel::closeTab() no tab {}", layoutId.toStdString());
    return false;
}

QStringList LayoutTabListModel::closeAllButThis(const QString& layoutId)
{
    QStringList removed;
    for (int row = m_tabs.size() - 1; row >= 0; --row) {
        const QString uuid = m_tabs.at(row)->uuid();
        if (uuid != layoutId) {
            removed.append(uuid);
            removeRow(row);
        }
    }
    return removed;
}

void LayoutTabListModel::closeAll()
{
    if (m_tabs.isEmpty())
        return;
    beginResetModel();
    qDeleteAll(m_tabs);
    m_tabs.clear();
    endResetModel();
    emit countChanged();
}

bool LayoutTabListModel::contains(const QString& layoutId) const
{
    for (const LayoutTabModel* tab : m_tabs) {
        if (tab->uuid() == layoutId)
            return true;
    }
    return false;
}

QStringList LayoutTabListModel::uuids() const
{
    QStringList list;
    for (const LayoutTabModel* tab : m_tabs)
        list.append(tab->uuid());
    return list;
}
