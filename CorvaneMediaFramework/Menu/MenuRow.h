#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace Corvane::Media {

// One entry of a menu as it is shown for one opening: what it reads, whether
// it can be chosen, and what choosing it does. Built from a table of
// MenuEntry (MenuEntry.h); MenuModel holds a list of them for QML.
struct MenuRow
{
    QString name;  // the entry's object name, which tests and the hook find
    QString text;  // its source text in the "CorvaneLinguist" catalogue
    // Set for the entries drawn as buttons in the row at the menu's top
    // (open in a new tab, delete ...): the button's face; the text is its
    // tool tip.
    QString glyph;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    // What choosing the entry does; empty for a sub-menu.
    std::function<void()> act;
    // The entries of a sub-menu (a row with children has no action).
    std::vector<MenuRow> children;
};

} // namespace Corvane::Media
