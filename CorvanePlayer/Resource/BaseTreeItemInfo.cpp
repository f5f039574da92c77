#include "Resource/BaseTreeItemInfo.h"

#include <QDebug>

namespace Corvane::Player {

BaseTreeItemInfo::BaseTreeItemInfo(QObject* parent)
    : QObject(parent)
{
}

BaseTreeItemInfo::~BaseTreeItemInfo()
{
    qDebug() << "TreeItemInfo::~BaseTreeItemInfo()";
}

void BaseTreeItemInfo::setUuid(const QString& uuid)
{
    m_uuid = uuid;
}

void BaseTreeItemInfo::setItemType(int itemType)
{
    m_itemType = itemType;
}

void BaseTreeItemInfo::setItemStatus(int status)
{
    m_itemStatus = status;
    emit itemStatusChanged(status);
}

void BaseTreeItemInfo::setDisplayName(const QString& name)
{
    m_displayName = name;
    emit displayNameChanged(name);
}

void BaseTreeItemInfo::setItemId(const QString& itemId)
{
    m_itemId = itemId;
}

} // namespace Corvane::Player
