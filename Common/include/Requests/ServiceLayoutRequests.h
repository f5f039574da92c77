#pragma once

// Requests about layouts, sequences, web pages, resource groups and their
// mappings, and stored bookmarks.

#include <Records/Bookmark.h>
#include <Records/Group.h>
#include <Records/GroupMapping.h>
#include <Records/Layout.h>
#include <Records/SequenceLayout.h>
#include <Records/Webpage.h>
#include <RequestBase.h>

#include <map>
#include <string>
#include <vector>

namespace Corvane::Core {

// Key of AddGroupWithUpdateMappingRequest::mappings for mappings that
// belong to no group yet.
inline constexpr const char* NoGroupID = "00000000-0000-0000-0000-000000000000";

struct SaveGroupRequest : RequestBase
{
    Group group;
};

struct RemoveGroupsRequest : RequestBase
{
    std::vector<std::string> ids;
};

struct AddGroupMappingRequest : RequestBase
{
    std::string groupID;
    std::vector<GroupMapping> mappings;
};

struct RemoveGroupMappingRequest : RequestBase
{
    std::string groupID;
    std::vector<std::string> itemIDs;
};

struct UpdateGroupMappingRequest : RequestBase
{
    std::string sourceGroupID;
    std::string targetGroupID;
    std::vector<std::string> itemIDs;
};

// A new group, and per source group id the mappings that move into it.
struct AddGroupWithUpdateMappingRequest : RequestBase
{
    Group group;
    std::map<std::string, std::vector<GroupMapping>> mappings;
};

struct SaveLayoutRequest : RequestBase
{
    Layout layout;
};

struct RemoveLayoutsRequest : RequestBase
{
    std::vector<std::string> ids;
};

struct SaveSequenceLayoutRequest : RequestBase
{
    SequenceLayout sequenceLayout;
};

struct RemoveSequenceLayoutsRequest : RequestBase
{
    std::vector<std::string> ids;
};

struct SaveWebpageRequest : RequestBase
{
    Webpage webpage;
};

struct RemoveWebpagesRequest : RequestBase
{
    std::vector<std::string> ids;
};

struct SaveBookmarkRequest : RequestBase
{
    Bookmark bookmark;
};

struct RemoveBookmarksRequest : RequestBase
{
    std::vector<std::string> ids;
};

} // namespace Corvane::Core
