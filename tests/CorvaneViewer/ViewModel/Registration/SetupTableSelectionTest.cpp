// The setup tables' highlight rules as one table: a start state, one call,
// the state and the repainted span that follow.

#include <SetupTableSelection.h>

#include <gtest/gtest.h>

#include <Qt>

#include <set>
#include <utility>
#include <vector>

using Corvane::Viewer::SetupTableSelection;

namespace {
constexpr int Ctrl = Qt::ControlModifier;
constexpr int Shift = Qt::ShiftModifier;
} // namespace

TEST(SetupTableSelection, HighlightRulesTable)
{
    struct Step {
        int row;
        int modifiers;
    };
    struct Case {
        const char* name;
        int rowCount;
        std::vector<Step> before; // calls that set up the state
        Step call;
        std::set<int> rows;
        int highlightRow;
        int anchor;
        bool changed;
        std::pair<int, int> span; // {-1, -1}: nothing repainted
    };
    const Case cases[] = {
        {"plain click", 5, {}, {2, 0}, {2}, 2, 2, true, {2, 2}},
        {"plain click on one of three repaints all", 5, {{1, 0}, {3, Shift}}, {4, 0}, {4}, 4, 4, true, {1, 4}},
        {"plain click on a highlighted one of three", 5, {{1, 0}, {3, Shift}}, {2, 0}, {2}, 2, 2, true, {1, 3}},
        {"ctrl adds", 5, {{1, 0}}, {3, Ctrl}, {1, 3}, 3, 3, true, {3, 3}},
        {"shift extends from the anchor", 5, {{1, 0}}, {3, Shift}, {1, 2, 3}, 3, 3, true, {1, 3}},
        {"shift upwards", 5, {{3, 0}}, {1, Shift}, {1, 2, 3}, 1, 1, true, {1, 3}},
        {"shift without anchor adds one", 5, {}, {3, Shift}, {3}, 3, 3, true, {3, 3}},
        {"shift after ctrl-unhighlight has no anchor", 5, {{1, 0}, {2, Ctrl}, {2, Ctrl}}, {4, Shift}, {1, 4}, 4, 4,
         true, {4, 4}},
        {"ctrl on a highlighted row removes it", 5, {{1, 0}, {3, Ctrl}}, {1, Ctrl}, {3}, 3, -1, true, {1, 1}},
        {"ctrl on the only row clears", 5, {{2, 0}}, {2, Ctrl}, {}, -1, -1, true, {2, 2}},
        {"plain click on the only row clears", 5, {{2, 0}}, {2, 0}, {}, -1, -1, true, {2, 2}},
        {"clear", 5, {{1, 0}, {3, Shift}}, {-1, 0}, {}, -1, -1, true, {1, 3}},
        {"clear when empty does nothing", 5, {}, {-1, 0}, {}, -1, -1, false, {-1, -1}},
        {"select all", 3, {}, {-2, 0}, {0, 1, 2}, 2, 2, true, {0, 2}},
        {"select all on an empty table", 0, {}, {-2, 0}, {}, -1, -1, true, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupTableSelection selection;
        for (const auto& step : c.before)
            selection.setHighlightRow(step.row, step.modifiers, c.rowCount);
        const auto change = selection.setHighlightRow(c.call.row, c.call.modifiers, c.rowCount);
        EXPECT_EQ(selection.highlighted(), c.rows);
        EXPECT_EQ(selection.highlightRow(), c.highlightRow);
        EXPECT_EQ(selection.anchorRow(), c.anchor);
        EXPECT_EQ(change.changed, c.changed);
        if (c.span.first < 0) {
            EXPECT_FALSE(change.hasRange());
        } else {
            ASSERT_TRUE(change.hasRange());
            EXPECT_EQ(std::make_pair(change.first, change.last), c.span);
        }
    }
}

TEST(SetupTableSelection, HoveredRowRepaintsFromTheOldRow)
{
    SetupTableSelection selection;
    auto change = selection.setHoveredRow(2, true);
    EXPECT_EQ(std::make_pair(change.first, change.last), std::make_pair(2, 2));
    change = selection.setHoveredRow(5, true);
    EXPECT_EQ(std::make_pair(change.first, change.last), std::make_pair(2, 5));
    change = selection.setHoveredRow(4, false);
    EXPECT_EQ(change.first, -1);
    EXPECT_EQ(selection.hoveredRow(), 5);
    change = selection.setHoveredRow(5, false);
    EXPECT_EQ(std::make_pair(change.first, change.last), std::make_pair(5, 5));
    EXPECT_EQ(selection.hoveredRow(), -1);
}
