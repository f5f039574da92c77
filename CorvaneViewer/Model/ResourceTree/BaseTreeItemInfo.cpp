#include "BaseTreeItemInfo.h"

BaseTreeItemInfo::BaseTreeItemInfo(QObject* parent)
    : QObject(parent)
{
}

BaseTreeItemInfo::~BaseTreeItemInfo() = default;

void BaseTreeItemInfo::setDisplayName(const QString& name)
{
    m_displayName = name;
    emit displayNameChanged(name);
}

void BaseTreeItemInfo::setItemStatus(int status)
{
    m_itemStatus = status;
    emit itemStatusChanged(status);
}
