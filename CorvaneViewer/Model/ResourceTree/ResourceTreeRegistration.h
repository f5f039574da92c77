#pragma once

// Makes the resource panel's QML (resources of this library) and its types
// known: "Corvane.ResourceTreeProxyModel" 1.0 ResourceTreeProxyModel and
// "Corvane.Shortcut" 1.0 ShortcutBoxListModel. The program and the tests
// call it once before loading QML; further calls do nothing.
void registerResourceTreeTypes();
