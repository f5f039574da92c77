#pragma once

#include "MenuRow.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Corvane::Media {

// One entry of a menu's table: its name and text, the condition under which
// it is shown (and enabled, and checked), and what it does, each a function
// of the menu's context (what the menu was opened on: the selection, the
// user's rights, the device's capabilities, the window's actions). A menu is
// a list of these; MenuRows turns it into the rows shown for one context.
//
// An entry that has no action and no sub-menu entries is never shown, so a
// table cannot offer an entry that does nothing.
//
//     MenuEntry<TileMenuContext>("itemMenuNewTab", "Open in New Tab")
//         .shownWhen([](const TileMenuContext& c) { return c.window != nullptr; })
//         .does([](const TileMenuContext& c) { c.window->openInNewTab(c.itemModels); })
template <class Context>
class MenuEntry
{
public:
    using Test = std::function<bool(const Context&)>;
    using Act = std::function<void(const Context&)>;
    using Label = std::function<QString(const Context&)>;
    using Rows = std::function<std::vector<MenuRow>(const Context&)>;

    // `text` is the entry's source text in the "CorvaneLinguist" catalogue
    // (mark it with QT_TRANSLATE_NOOP so that the catalogue tools find it).
    MenuEntry(const char* name, const char* text)
        : m_name(QString::fromLatin1(name))
        , m_text(QString::fromUtf8(text))
    {
    }

    MenuEntry shownWhen(Test test) const { return with([&](MenuEntry& e) { e.m_shown = std::move(test); }); }
    MenuEntry enabledWhen(Test test) const { return with([&](MenuEntry& e) { e.m_enabled = std::move(test); }); }
    // A check entry, checked while `test` holds.
    MenuEntry checkedWhen(Test test) const { return with([&](MenuEntry& e) { e.m_checked = std::move(test); }); }
    MenuEntry does(Act act) const { return with([&](MenuEntry& e) { e.m_act = std::move(act); }); }
    // A text that depends on the context ("Lock" or "Unlock").
    MenuEntry labelled(Label label) const { return with([&](MenuEntry& e) { e.m_label = std::move(label); }); }
    // Drawn as a button in the menu's top row.
    MenuEntry asButton(const char* glyph) const
    {
        return with([&](MenuEntry& e) { e.m_glyph = QString::fromUtf8(glyph); });
    }
    // A sub-menu of fixed entries.
    MenuEntry withEntries(std::vector<MenuEntry> entries) const
    {
        return with([&](MenuEntry& e) { e.m_children = std::move(entries); });
    }
    // A sub-menu whose entries come from the context (the groups to move
    // to, the recordings at a time).
    MenuEntry withRows(Rows rows) const { return with([&](MenuEntry& e) { e.m_rows = std::move(rows); }); }

    const QString& name() const { return m_name; }
    const QString& text() const { return m_text; }

    // The row shown for `context`; nothing when the entry is not shown there.
    std::optional<MenuRow> rowFor(const Context& context) const
    {
        if (m_shown && !m_shown(context))
            return std::nullopt;
        MenuRow row;
        row.name = m_name;
        row.text = m_label ? m_label(context) : m_text;
        row.glyph = m_glyph;
        row.enabled = !m_enabled || m_enabled(context);
        row.checkable = static_cast<bool>(m_checked);
        row.checked = m_checked && m_checked(context);
        if (m_rows)
            row.children = m_rows(context);
        for (const MenuEntry& child : m_children)
            if (std::optional<MenuRow> shown = child.rowFor(context))
                row.children.push_back(std::move(*shown));
        if (m_rows || !m_children.empty()) {
            // A closed sub-menu's entries cannot be chosen either.
            if (!row.enabled)
                for (MenuRow& child : row.children)
                    child.enabled = false;
            return row.children.empty() ? std::nullopt : std::optional<MenuRow>(std::move(row));
        }
        if (!m_act)
            return std::nullopt;
        row.act = [act = m_act, context]() { act(context); };
        return row;
    }

private:
    template <class Change>
    MenuEntry with(Change change) const
    {
        MenuEntry copy = *this;
        change(copy);
        return copy;
    }

    QString m_name;
    QString m_text;
    QString m_glyph;
    Test m_shown;
    Test m_enabled;
    Test m_checked;
    Act m_act;
    Label m_label;
    Rows m_rows;
    std::vector<MenuEntry> m_children;
};

// The rows of `table` shown for `context`, in table order.
template <class Context>
std::vector<MenuRow> MenuRows(const std::vector<MenuEntry<Context>>& table, const Context& context)
{
    std::vector<MenuRow> rows;
    for (const MenuEntry<Context>& entry : table)
        if (std::optional<MenuRow> row = entry.rowFor(context))
            rows.push_back(std::move(*row));
    return rows;
}

} // namespace Corvane::Media
