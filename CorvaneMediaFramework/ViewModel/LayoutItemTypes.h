#pragma once

#include "MediaLayoutItemViewModel.h"
#include "OpenLayoutItem.h"

#include <QString>

#include <optional>

namespace Corvane::Media {

// The one place where the scales that name item kinds meet:
//  - the layout item's ItemType (Camera 1 ... Image 5, NullItem 0);
//  - the core's LayoutItem code (0 camera, 1 web page, 2 local resource,
//    3 zoom target, 4 image);
//  - the tree item kinds of Corvane.Define (Group 2, Camera 4, Layout 7,
//    Sequence 9, WebPage 12, LocalFile 18 ...), carried by drag items;
//  - the drop-list entry kinds of OpenLayoutItem (0 channel ... 4 sequence);
//  - the resource entry kinds of a group (0 camera channel, 1 web page).
// Nothing else converts between them with literal numbers.
namespace LayoutItemTypes {

// The tree item kinds a drop list reads (values of Corvane.Define ItemType).
enum TreeItemType { TreeGroup = 2, TreeCamera = 4, TreeLayout = 7, TreeSequence = 9, TreeWebPage = 12, TreeLocalFile = 18 };
// The kinds of a group's resource entries.
enum GroupEntryType { GroupEntryChannel = 0, GroupEntryWebpage = 1 };

// Layout item kind -> core code; NullItem is written as a camera (0).
int toCoreItemType(MediaLayoutItemViewModel::ItemType type);
// Core code -> layout item kind; none for an unknown code.
std::optional<MediaLayoutItemViewModel::ItemType> fromCoreItemType(int code);

// Tree kind -> drop-list kind; none for a kind a drop list does not open
// directly (a group is expanded first; other kinds are ignored).
std::optional<OpenLayoutItem::TypeId> openTypeFromTreeType(int treeType);
// Drop-list kind -> tree kind.
int treeTypeFromOpenType(OpenLayoutItem::TypeId type);
// Group resource entry kind -> drop-list kind; none for an unknown kind.
std::optional<OpenLayoutItem::TypeId> openTypeFromGroupEntry(int entryType);
// The text form of a drop-list kind ("channel", "webpage", "localresource",
// "layout", "sequence"); empty for an unknown one.
QString openTypeName(int type);
// The layout item a drop-list entry becomes on the grid: a channel a Camera,
// a web page a Webpage, a local file an Image or a LocalResource (video);
// layouts and sequences are opened whole, not placed: NullItem.
MediaLayoutItemViewModel::ItemType itemTypeForOpenType(int type, bool isImageFile);

} // namespace LayoutItemTypes
} // namespace Corvane::Media
