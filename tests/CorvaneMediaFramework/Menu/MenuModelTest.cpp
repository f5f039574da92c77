// A menu's table gives the rows shown for a context: an entry is shown only
// where its condition holds and only when it does something; a sub-menu
// only with entries of its own. The model runs an entry's action on
// request, never a disabled one's.

#include "MenuEntry.h"
#include "MenuModel.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Corvane::Media::MenuEntry;
using Corvane::Media::MenuModel;
using Corvane::Media::MenuRows;

namespace {

struct Context
{
    bool admin = false;
    bool locked = false;
    std::vector<std::string>* calls = nullptr;
};
using Entry = MenuEntry<Context>;

void note(const Context& c, const char* what)
{
    c.calls->push_back(what);
}

const std::vector<Entry>& Table()
{
    static const std::vector<Entry> table = {
        Entry("open", "Open").does([](const Context& c) { note(c, "open"); }),
        Entry("delete", "Delete")
            .shownWhen([](const Context& c) { return c.admin; })
            .enabledWhen([](const Context& c) { return !c.locked; })
            .does([](const Context& c) { note(c, "delete"); }),
        Entry("lock", "Lock")
            .labelled([](const Context& c) { return QString::fromLatin1(c.locked ? "Unlock" : "Lock"); })
            .checkedWhen([](const Context& c) { return c.locked; })
            .does([](const Context& c) { note(c, "lock"); }),
        Entry("nothing", "Does nothing"),
        Entry("sort", "Sort").withEntries({
            Entry("byName", "By name").does([](const Context& c) { note(c, "byName"); }),
            Entry("byNumber", "By number")
                .shownWhen([](const Context& c) { return c.admin; })
                .does([](const Context& c) { note(c, "byNumber"); }),
        }),
        Entry("adminOnly", "Admin").withEntries({
            Entry("inner", "Inner")
                .shownWhen([](const Context& c) { return c.admin; })
                .does([](const Context& c) { note(c, "inner"); }),
        }),
        Entry("quick", "Open in new tab").asButton("+").does([](const Context& c) { note(c, "quick"); }),
    };
    return table;
}

TEST(MenuModel, ShowsTheEntriesWhoseConditionHoldsAndThatAct)
{
    struct Case
    {
        bool admin;
        bool locked;
        QStringList names;
    };
    const std::vector<Case> cases = {
        {false, false, {"open", "lock", "sort", "sort/byName", "quick"}},
        {true, false,
         {"open", "delete", "lock", "sort", "sort/byName", "sort/byNumber", "adminOnly", "adminOnly/inner", "quick"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> calls;
        MenuModel model;
        model.setRows(MenuRows(Table(), Context{c.admin, c.locked, &calls}));
        EXPECT_EQ(model.names(), c.names) << "admin " << c.admin;
    }
}

TEST(MenuModel, EveryShownEntryRunsItsOwnAction)
{
    std::vector<std::string> calls;
    MenuModel model;
    model.setRows(MenuRows(Table(), Context{true, false, &calls}));
    QSignalSpy triggered(&model, &MenuModel::triggered);
    for (const QString& name : model.names()) {
        calls.clear();
        const bool submenu = name == QLatin1String("sort") || name == QLatin1String("adminOnly");
        EXPECT_EQ(model.triggerNamed(name), !submenu) << name.toStdString();
        if (submenu)
            continue;
        ASSERT_EQ(calls.size(), 1u) << name.toStdString();
        EXPECT_EQ(QString::fromStdString(calls.front()), name.section(QLatin1Char('/'), -1));
    }
    EXPECT_EQ(triggered.count(), 7);
}

// The row of a top-level entry.
int RowOf(const MenuModel& model, const char* name)
{
    for (int i = 0; i < model.count(); ++i)
        if (model.entry(i).value(QStringLiteral("name")).toString() == QLatin1String(name))
            return i;
    return -1;
}

TEST(MenuModel, DisabledEntriesLabelsAndChecks)
{
    std::vector<std::string> calls;
    MenuModel model;
    model.setRows(MenuRows(Table(), Context{true, true, &calls}));
    const int del = RowOf(model, "delete");
    ASSERT_GE(del, 0);
    EXPECT_FALSE(model.entry(del).value(QStringLiteral("enabled")).toBool());
    EXPECT_FALSE(model.trigger(del));
    EXPECT_TRUE(calls.empty());
    const QVariantMap lock = model.entry(RowOf(model, "lock"));
    EXPECT_EQ(lock.value(QStringLiteral("text")).toString(), QStringLiteral("Unlock"));
    EXPECT_TRUE(lock.value(QStringLiteral("checkable")).toBool());
    EXPECT_TRUE(lock.value(QStringLiteral("checked")).toBool());
    EXPECT_EQ(model.entry(RowOf(model, "quick")).value(QStringLiteral("glyph")).toString(),
              QStringLiteral("+"));
    EXPECT_FALSE(model.trigger(-1));
    EXPECT_FALSE(model.trigger(model.count()));
    EXPECT_FALSE(model.triggerNamed(QStringLiteral("sort/none")));
}

// An action that rebuilds the menu it was chosen from (it opens the menu
// again) runs to its end.
TEST(MenuModel, AnActionMayRebuildItsOwnMenu)
{
    MenuModel model;
    int runs = 0;
    std::vector<Corvane::Media::MenuRow> rows(1);
    rows[0].name = QStringLiteral("again");
    rows[0].act = [&model, &runs] {
        ++runs;
        model.setRows({});
    };
    model.setRows(std::move(rows));
    EXPECT_TRUE(model.trigger(0));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(model.count(), 0);
}

} // namespace
