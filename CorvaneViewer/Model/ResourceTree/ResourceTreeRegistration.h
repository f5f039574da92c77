#pragma once

// Makes the resource panel's QML (resources of this library) and its types
// known: "Corvane.ResourceTreeProxyModel" 1.0 ResourceTreeProxyModel and
// "Corvane.Shortcut" 1.0 ShortcutBoxListModel, and the layout types of
// "CorvaneMediaFramework" 1.0 its drags use (DragItemListModel). The
// program and the tests
// call it once before loading QML; further calls do nothing.
void registerResourceTreeTypes();
