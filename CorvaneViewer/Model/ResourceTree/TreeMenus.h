#pragma once

#include "MenuEntry.h"
#include "TreeMenuContext.h"

#include <utility>
#include <vector>

namespace Corvane::Viewer {

// The tables of the resource and layout trees' menus, one per kind of menu
// (TreeMenuContext::Kind). The item rows of the layout tree (cameras, web
// pages, files, selections of them) use the resource tree's tables, which
// leave out there what only the resource tree can do (rename a channel,
// groups, sorting, signatures).
class TreeMenus
{
public:
    using Table = std::vector<Media::MenuEntry<TreeMenuContext>>;

    static const Table& table(TreeMenuContext::Kind kind);
    // The menu's object name ("cameraMenu", "layoutTreeLayoutMenu" ...).
    static const char* objectName(TreeMenuContext::Tree tree, TreeMenuContext::Kind kind);
    // Which menu a right click opens: on `row` with `selectionSize` rows
    // selected (the row among them), or below the rows (row type -1).
    static TreeMenuContext::Kind kindFor(const TreeMenuContext& context);

    // The panels' QML functions the tables call, with their argument
    // counts, for a test to hold against the real panels.
    static std::vector<std::pair<const char*, int>> resourceViewFunctions();
    static std::vector<std::pair<const char*, int>> layoutViewFunctions();
};

} // namespace Corvane::Viewer
