#include "DeviceTreeItemInfo.h"

DeviceTreeItemInfo::DeviceTreeItemInfo(QObject* parent)
    : BaseTreeItemInfo(parent)
{
}

DeviceTreeItemInfo::~DeviceTreeItemInfo() = default;
