#pragma once

#include <BaseTreeItemInfo.h>

#include <Define/CorvaneItemStatus.h>

#include <QObject>
#include <QString>

// One row of the dashboard's group and recorder trees: an id, a type and the
// shown name, in the normal state.
inline BaseTreeItemInfo* MakeDashboardTreeInfo(QObject* owner, const QString& uuid, int type, const QString& name)
{
    auto* info = new BaseTreeItemInfo(owner);
    info->setUuid(uuid);
    info->setItemType(type);
    info->setItemStatus(CorvaneViewerDefine::CorvaneItemStatus::Normal);
    info->setDisplayName(name);
    return info;
}
