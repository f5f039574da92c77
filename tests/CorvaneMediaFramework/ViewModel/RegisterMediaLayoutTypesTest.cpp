// The layout models as QML sees them after registration: creatable types,
// their enumerations, drop-list entries read field by field, and the sync
// slots called with QML values.

#include "FakeLayoutLink.h"

#include <MediaLayoutViewModel.h>
#include <RegisterMediaLayoutTypes.h>

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

using namespace Corvane::Media;

namespace {

using QmlTest = LayoutTest::LayoutFixture;

std::unique_ptr<QObject> Create(QQmlEngine& engine, const QByteArray& qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

} // namespace

TEST_F(QmlTest, QmlCreatesTheModelsAndReadsTheirValues)
{
    RegisterMediaLayoutTypes();
    RegisterMediaLayoutTypes(); // a second call changes nothing
    link->names[{0, "dev-1/2"}] = "Door";
    QQmlEngine engine;
    auto root = Create(engine, R"(
import QtQml 2.15
import CorvaneMediaFramework 1.0
QtObject {
    property MediaLayoutViewModel layout: MediaLayoutViewModel { viewingGridViewModel: true }
    property DragItemListModel drag: DragItemListModel {}
    property MediaLayoutItemViewModel item: MediaLayoutItemViewModel {
        itemType: MediaLayoutItemViewModel.ZoomTarget
        itemFillMode: MediaLayoutItemViewModel.Stretch
    }
    property var entry
    property int layoutKind: OpenLayoutItem.Layout
    property int itemCount: 0
    function run() {
        drag.append("dev-1_2", 4)
        var list = layout.parseDragItemListModel(drag)
        entry = list[0]
        layout.addItem(item)
        layout.addCameraItem("dev-3", "1")
        itemCount = layout.layoutItems.length
        layout.syncRemovedItems([item.itemId])
    }
}
)");
    ASSERT_TRUE(root);
    QMetaObject::invokeMethod(root.get(), "run");
    const QVariant entry = root->property("entry");
    ASSERT_TRUE(entry.canConvert<OpenLayoutItem>()) << entry.typeName();
    const auto open = entry.value<OpenLayoutItem>();
    EXPECT_EQ(open.itemType, "channel");
    EXPECT_EQ(open.itemId, "dev-1");
    EXPECT_EQ(open.subId, "2");
    EXPECT_EQ(open.name, "Door");
    EXPECT_EQ(root->property("layoutKind").toInt(), int(OpenLayoutItem::Layout));
    EXPECT_EQ(root->property("itemCount").toInt(), 2);
    auto* layout = root->property("layout").value<MediaLayoutViewModel*>();
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->viewingGridViewModel());
    EXPECT_EQ(layout->items().size(), 1);
    auto* item = root->property("item").value<MediaLayoutItemViewModel*>();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemType(), MediaLayoutItemViewModel::ZoomTarget);
    EXPECT_EQ(item->itemFillMode(), MediaLayoutItemViewModel::Stretch);
}
