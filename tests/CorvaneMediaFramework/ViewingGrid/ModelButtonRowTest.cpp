// The row of buttons drawn from a menu model (the shortcut box's drawer):
// a button runs its row's action, a row with entries opens them as a menu
// below its button, a check row shows its model's state.

#include "MenuModel.h"
#include "MenuRegistration.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Corvane::Media::MenuModel;
using Corvane::Media::MenuRow;

// Shows a ModelButtonRow in a real window over a three-row MenuModel and drives it with mouse
// clicks. The row actions append to one shared list, which tells which action ran and in what
// order. Find walks the item tree depth first and gives the first usable item of a name, or null,
// so the test can reach the buttons and, once the menu is open, its entry. The steps build on each
// other: the list grows from click to click and is compared whole at the end.
QQuickItem* Find(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    // A match must also be visible and have a height, so an item that is not laid out or shown yet
    // is passed over and the search goes on into its children.
    if (item->objectName() == name && item->isVisible() && item->height() > 0)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = Find(child, name))
            return found;
    return nullptr;
}

TEST(ModelButtonRow, ButtonsRunTheirRowsAndOpenTheirEntries)
{
    // Has to come before the component is created, because its QML imports CorvaneMediaFramework
    // 1.0.
    Corvane::Media::RegisterMenuTypes();
    // The row actions capture this list by reference, so it is declared before the model that
    // holds them.
    QStringList calls;
    MenuModel model;
    std::vector<MenuRow> rows(3);
    rows[0].name = QStringLiteral("plainButton");
    rows[0].text = QStringLiteral("Plain");
    rows[0].glyph = QStringLiteral("P");
    rows[0].act = [&] { calls.append(QStringLiteral("plain")); };
    rows[1].name = QStringLiteral("checkButton");
    rows[1].text = QStringLiteral("Check");
    rows[1].checkable = true;
    rows[1].checked = true;
    rows[1].act = [&] { calls.append(QStringLiteral("check")); };
    rows[2].name = QStringLiteral("menuButton");
    rows[2].text = QStringLiteral("More");
    // This row gets an entry but no action of its own, so clicking it should only open the menu.
    rows[2].children.resize(1);
    rows[2].children[0].name = QStringLiteral("innerEntry");
    rows[2].children[0].text = QStringLiteral("Inner");
    rows[2].children[0].act = [&] { calls.append(QStringLiteral("inner")); };
    model.setRows(std::move(rows));

    QQmlEngine engine;
    // The QML text binds to this name, so it must be set before create(). The model is declared
    // ahead of the engine and so outlives it.
    engine.rootContext()->setContextProperty(QStringLiteral("menuModel"), &model);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport CorvaneMediaFramework 1.0\n"
                      "Window { width: 400; height: 300; visible: true\n"
                      "  ModelButtonRow { objectName: 'row'; model: menuModel } }",
                      QUrl());
    // The cast gives null if creation fails or the root is no window, and the next line then
    // prints the component's errors.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto click = [&](QQuickItem* item) {
        // Grabbing renders the scene first, so the item's position is current when its centre is
        // mapped to window coordinates.
        window->grabWindow();
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    QQuickItem* plain = nullptr;
    // The predicate stores what it finds, so plain is set as soon as the wait succeeds; it gives
    // up after 2000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (plain = Find(window->contentItem(), QStringLiteral("plainButton"))); }, 2000));
    // With a glyph given, the button shows "P" and not the row's text "Plain".
    EXPECT_EQ(plain->property("text").toString(), QStringLiteral("P"));
    click(plain);
    // The action runs once the click has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == QStringList{QStringLiteral("plain")}; }, 2000)) << calls.join(',').toStdString();
    QQuickItem* check = Find(window->contentItem(), QStringLiteral("checkButton"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->property("checked").toBool());
    click(check);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.size() == 2; }, 2000));
    // The model's state, not the button's own toggle.
    EXPECT_TRUE(check->property("checked").toBool());
    QQuickItem* more = Find(window->contentItem(), QStringLiteral("menuButton"));
    ASSERT_NE(more, nullptr);
    click(more);
    QQuickItem* inner = nullptr;
    // The entry can be found only once the menu is open, hence the wait before the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (inner = Find(window->contentItem(), QStringLiteral("innerEntry"))); }, 2000));
    click(inner);
    // The exact list also shows that opening the menu added nothing and that no action ran twice.
    EXPECT_EQ(calls, (QStringList{"plain", "check", "inner"}));
}

} // namespace
