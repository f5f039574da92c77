#pragma once

// The highlight rules the setup tables share: click, Ctrl-click and
// Shift-click on view rows, select all (-2) and clear (-1), the hovered
// row. A plain class: the table model applies a change and then announces
// what the returned Change says.

#include <set>
#include <utility>

namespace Corvane::Viewer {

class SetupTableSelection
{
public:
    static constexpr int kClear = -1;
    static constexpr int kSelectAll = -2;

    struct Change {
        bool changed = false; // the highlight signals are due
        int first = -1;       // view rows whose highlight may have changed;
        int last = -1;        // first > last (both -1) when none
        bool hasRange() const { return first >= 0 && last >= first; }
    };
    struct HoverChange {
        int first = -1;
        int last = -1; // rows to repaint; -1 when none
    };

    Change setHighlightRow(int rowNum, int modifiers, int rowCount);
    HoverChange setHoveredRow(int rowNum, bool hovered);
    void clear();

    const std::set<int>& highlighted() const { return m_rows; }
    bool isHighlighted(int row) const { return m_rows.count(row) > 0; }
    int highlightRow() const { return m_highlightRow; }
    int anchorRow() const { return m_anchorRow; }
    int hoveredRow() const { return m_hoveredRow; }

private:
    std::set<int> m_rows;
    int m_highlightRow = -1;
    int m_anchorRow = -1;
    int m_hoveredRow = -1;
};

} // namespace Corvane::Viewer
