#include "OpenLayoutItem.h"

#include "LayoutItemTypes.h"

namespace Corvane::Media {

OpenLayoutItem::OpenLayoutItem(TypeId type, const QString& id, const QString& sub)
    : itemTypeId(type)
    , itemType(LayoutItemTypes::openTypeName(type))
    , itemId(id)
    , subId(sub)
{
}

bool OpenLayoutItem::operator==(const OpenLayoutItem& other) const
{
    return itemTypeId == other.itemTypeId && itemType == other.itemType && itemId == other.itemId
           && subId == other.subId && name == other.name;
}

} // namespace Corvane::Media
