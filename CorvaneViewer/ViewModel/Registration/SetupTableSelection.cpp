#include "SetupTableSelection.h"

#include <Qt>

#include <algorithm>

namespace Corvane::Viewer {

namespace {
void Widen(SetupTableSelection::Change& change, int first, int last)
{
    if (first > last)
        std::swap(first, last);
    change.first = change.first < 0 ? first : std::min(change.first, first);
    change.last = std::max(change.last, last);
}
} // namespace

void SetupTableSelection::clear()
{
    m_rows.clear();
    m_highlightRow = -1;
    m_anchorRow = -1;
    m_hoveredRow = -1;
}

SetupTableSelection::Change SetupTableSelection::setHighlightRow(int rowNum, int modifiers, int rowCount)
{
    Change change;
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    if (rowNum == kClear) {
        if (m_rows.empty())
            return change;
        Widen(change, *m_rows.begin(), *m_rows.rbegin());
        m_rows.clear();
        m_highlightRow = m_anchorRow = -1;
        change.changed = true;
        return change;
    }
    change.changed = true;
    if (rowNum == kSelectAll) {
        for (int row = 0; row < rowCount; ++row)
            m_rows.insert(row);
        m_highlightRow = m_anchorRow = rowCount - 1;
        if (!m_rows.empty())
            Widen(change, *m_rows.begin(), *m_rows.rbegin());
        return change;
    }
    if (rowNum < 0)
        return Change{};
    if (!isHighlighted(rowNum)) {
        if (shift && m_anchorRow >= 0) {
            const int from = std::min(m_anchorRow, rowNum), to = std::max(m_anchorRow, rowNum);
            for (int row = from; row <= to; ++row)
                m_rows.insert(row);
            Widen(change, from, to);
        } else if (ctrl || shift) {
            m_rows.insert(rowNum);
        } else {
            if (!m_rows.empty())
                Widen(change, *m_rows.begin(), *m_rows.rbegin());
            m_rows.clear();
            m_rows.insert(rowNum);
        }
        Widen(change, rowNum, rowNum);
        m_highlightRow = m_anchorRow = rowNum;
        return change;
    }
    if (ctrl || m_rows.size() == 1) {
        m_rows.erase(rowNum);
        m_highlightRow = m_rows.empty() ? -1 : *m_rows.begin();
        m_anchorRow = -1;
        Widen(change, rowNum, rowNum);
        return change;
    }
    Widen(change, *m_rows.begin(), *m_rows.rbegin());
    m_rows.clear();
    m_rows.insert(rowNum);
    m_highlightRow = m_anchorRow = rowNum;
    return change;
}

SetupTableSelection::HoverChange SetupTableSelection::setHoveredRow(int rowNum, bool hovered)
{
    HoverChange change;
    if (hovered) {
        const int previous = m_hoveredRow < 0 ? rowNum : m_hoveredRow;
        m_hoveredRow = rowNum;
        change.first = std::min(previous, rowNum);
        change.last = std::max(previous, rowNum);
    } else if (rowNum == m_hoveredRow) {
        m_hoveredRow = -1;
        change.first = change.last = rowNum;
    }
    return change;
}

} // namespace Corvane::Viewer
