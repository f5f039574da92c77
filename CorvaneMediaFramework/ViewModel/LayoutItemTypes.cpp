#include "LayoutItemTypes.h"

namespace Corvane::Media::LayoutItemTypes {

namespace {

using ItemType = MediaLayoutItemViewModel::ItemType;

// Layout item kind and core code, one row per kind that the core stores.
struct CoreRow
{
    ItemType item;
    int core;
};
constexpr CoreRow kCoreRows[] = {
    {MediaLayoutItemViewModel::Camera, 0},        {MediaLayoutItemViewModel::Webpage, 1},
    {MediaLayoutItemViewModel::LocalResource, 2}, {MediaLayoutItemViewModel::ZoomTarget, 3},
    {MediaLayoutItemViewModel::Image, 4},
};

// Drop-list kind, its text, the tree kind it comes from.
struct OpenRow
{
    OpenLayoutItem::TypeId open;
    const char* name;
    int tree;
};
constexpr OpenRow kOpenRows[] = {
    {OpenLayoutItem::Channel, "channel", TreeCamera},
    {OpenLayoutItem::Webpage, "webpage", TreeWebPage},
    {OpenLayoutItem::LocalResource, "localresource", TreeLocalFile},
    {OpenLayoutItem::Layout, "layout", TreeLayout},
    {OpenLayoutItem::Sequence, "sequence", TreeSequence},
};

} // namespace

int toCoreItemType(MediaLayoutItemViewModel::ItemType type)
{
    for (const CoreRow& row : kCoreRows)
        if (row.item == type)
            return row.core;
    return 0; // NullItem is written as a camera
}

std::optional<MediaLayoutItemViewModel::ItemType> fromCoreItemType(int code)
{
    for (const CoreRow& row : kCoreRows)
        if (row.core == code)
            return row.item;
    return std::nullopt;
}

std::optional<OpenLayoutItem::TypeId> openTypeFromTreeType(int treeType)
{
    for (const OpenRow& row : kOpenRows)
        if (row.tree == treeType)
            return row.open;
    return std::nullopt;
}

int treeTypeFromOpenType(OpenLayoutItem::TypeId type)
{
    for (const OpenRow& row : kOpenRows)
        if (row.open == type)
            return row.tree;
    return 0;
}

std::optional<OpenLayoutItem::TypeId> openTypeFromGroupEntry(int entryType)
{
    switch (entryType) {
    case GroupEntryChannel: return OpenLayoutItem::Channel;
    case GroupEntryWebpage: return OpenLayoutItem::Webpage;
    default: return std::nullopt;
    }
}

QString openTypeName(int type)
{
    for (const OpenRow& row : kOpenRows)
        if (row.open == type)
            return QString::fromLatin1(row.name);
    return {};
}

MediaLayoutItemViewModel::ItemType itemTypeForOpenType(int type, bool isImageFile)
{
    switch (type) {
    case OpenLayoutItem::Channel: return MediaLayoutItemViewModel::Camera;
    case OpenLayoutItem::Webpage: return MediaLayoutItemViewModel::Webpage;
    case OpenLayoutItem::LocalResource:
        return isImageFile ? MediaLayoutItemViewModel::Image : MediaLayoutItemViewModel::LocalResource;
    default: return MediaLayoutItemViewModel::NullItem;
    }
}

} // namespace Corvane::Media::LayoutItemTypes
