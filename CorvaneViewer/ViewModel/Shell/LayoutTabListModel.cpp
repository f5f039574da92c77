#include "LayoutTabListModel.h"

#include "LayoutTabModel.h"

#include <Log.h>

#include <QQmlEngine>
#include <QVector>

#include <algorithm>

LayoutTabListModel::LayoutTabListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutTabListModel::LayoutTabListModel()");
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

bool LayoutTabListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutTabListModel::setData()");
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    LayoutTabModel* tab = m_tabs.at(index.row());
    // The tab's own signal repaints the row (see watch).
    switch (role) {
    case ItemTypeRole:
        CLOG_DEBUG(Corvane::LogTag::None, "LayoutTabListModel::setData ItemTypeRole {}",
                   value.toString().toStdString());
        tab->setItemType(value.toInt());
        return true;
    case TextRole:
        CLOG_DEBUG(Corvane::LogTag::None, "LayoutTabListModel::setData NameRole {}", value.toString().toStdString());
        tab->setText(value.toString());
        return true;
    case UuidRole:
        CLOG_DEBUG(Corvane::LogTag::None, "LayoutTabListModel::setData UuidRole {}", value.toString().toStdString());
        tab->setUuid(value.toString());
        return true;
    default:
        return false;
    }
}

QHash<int, QByteArray> LayoutTabListModel::roleNames() const
{
    return {{ItemTypeRole, "itemType"}, {TextRole, "tabText"}, {UuidRole, "uuid"}, {TabRole, "tabModel"}};
}

LayoutTabModel* LayoutTabListModel::at(int row) const
{
    return row >= 0 && row < m_tabs.size() ? m_tabs.at(row) : nullptr;
}

void LayoutTabListModel::rowChanged(LayoutTabModel* tab, const QVector<int>& roles)
{
    const int row = m_tabs.indexOf(tab);
    if (row >= 0)
        emit dataChanged(index(row), index(row), roles);
}

void LayoutTabListModel::watch(LayoutTabModel* tab)
{
    connect(tab, &LayoutTabModel::textChanged, this, [this, tab] { rowChanged(tab, {TextRole, Qt::DisplayRole}); });
    connect(tab, &LayoutTabModel::itemTypeChanged, this, [this, tab] { rowChanged(tab, {ItemTypeRole}); });
    connect(tab, &LayoutTabModel::uuidChanged, this, [this, tab] { rowChanged(tab, {UuidRole}); });
}

void LayoutTabListModel::append(LayoutTabModel* tab)
{
    insert(tab, m_tabs.size());
}

void LayoutTabListModel::insert(LayoutTabModel* tab, int i)
{
    if (!tab || m_tabs.contains(tab))
        return;
    const int row = std::clamp(i, 0, int(m_tabs.size()));
    tab->setParent(nullptr);
    // The list owns its tabs. QML takes a parentless object that an
    // invokable (at) hands it for its own and deletes it when its garbage
    // is collected, while the list still shows it.
    QQmlEngine::setObjectOwnership(tab, QQmlEngine::CppOwnership);
    beginInsertRows(QModelIndex(), row, row);
    m_tabs.insert(row, tab);
    watch(tab);
    endInsertRows();
    emit countChanged(m_tabs.size());
}

void LayoutTabListModel::remove(int idx)
{
    if (idx < 0 || idx >= m_tabs.size())
        return;
    beginRemoveRows(QModelIndex(), idx, idx);
    LayoutTabModel* tab = m_tabs.takeAt(idx);
    endRemoveRows();
    delete tab;
    emit countChanged(m_tabs.size());
}

bool LayoutTabListModel::closeTab(const QString& layoutId)
{
    for (int row = 0; row < m_tabs.size(); ++row) {
        if (m_tabs.at(row)->uuid() == layoutId) {
            remove(row);
            return true;
        }
    }
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutTabListModel::closeTab() index error {}", -1);
    return false;
}

QStringList LayoutTabListModel::closeAllButThis(const QString& layoutId)
{
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutTabListModel::closeAllButThis() {}", layoutId.toStdString());
    QStringList removed;
    for (int row = m_tabs.size() - 1; row >= 0; --row) {
        const QString uuid = m_tabs.at(row)->uuid();
        if (uuid != layoutId) {
            removed.append(uuid);
            remove(row);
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
    emit countChanged(0);
}

void LayoutTabListModel::moveTab(int idx, int where)
{
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutTabListModel::moveTab() idx{} where{}", idx, where);
}

bool LayoutTabListModel::contains(const QString& layoutId) const
{
    return std::any_of(m_tabs.cbegin(), m_tabs.cend(), [&](const LayoutTabModel* tab) { return tab->uuid() == layoutId; });
}

QStringList LayoutTabListModel::getLayoutIdList() const
{
    QStringList list;
    for (const LayoutTabModel* tab : m_tabs)
        list.append(tab->uuid());
    return list;
}
