// The style module's setup controls, each in a small window: the table's
// header sorting and select-all box, the picker tree's selection states,
// the ask dialog and the apply result message.

#include <CorvaneStyleRegistration.h>
#include <SetupTreeRegistration.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Two columns, two rows; remembers the sorts asked for.
class SortRecorder : public QAbstractTableModel
{
    Q_OBJECT
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return 2; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The text names its cell, for example "r1c0" for the first column of the second row;
        // other roles get an invalid value.
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("r%1c%2").arg(index.row()).arg(index.column()))
                                       : QVariant();
    }
    // Notes the request and moves no rows. Q_INVOKABLE lets the QML table call it by name.
    Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override
    {
        sorts.emplace_back(column, order);
    }
    std::vector<std::pair<int, Qt::SortOrder>> sorts;
};

// Searches depth first through the visual children, which also reaches delegates whose QObject
// parent is something else. A null item gives null, so calls can be nested and the caller checks
// one result at the end.
QQuickItem* FindItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name))
            return found;
    return nullptr;
}

class StyleControls : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The modules must be registered before make() compiles text that imports them.
        Corvane::Viewer::RegisterCorvaneStyle();
        Corvane::Viewer::RegisterSetupTreeTypes();
    }

    // A window holding `body`, with CorvaneStyle imported.
    QQuickWindow* make(const QByteArray& body)
    {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport CorvaneStyle 1.0\n"
                          "import Corvane.DeviceListTreeSourceModel 1.0\n"
                          "Window { width: 500; height: 400; visible: true\n" + body + "\n}",
                          QUrl(QStringLiteral("qrc:/style_test.qml")));
        // Created in the root context, so a context property that the body uses has to be set
        // before make() is called.
        QObject* created = component.create(m_engine.rootContext());
        EXPECT_NE(created, nullptr) << component.errorString().toStdString();
        // The fixture takes over the window. If creation failed or the root is no window, this
        // holds null, and the tests stop at their own check of the returned pointer.
        m_window.reset(qobject_cast<QQuickWindow*>(created));
        if (m_window) {
            // Clicks are sent to window positions, so the window has to be on screen first.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        }
        return m_window.get();
    }

    // Needs a window from make(); before that there is no content item to search.
    QQuickItem* find(const QString& name) { return FindItem(m_window->contentItem(), name); }

    // Clicks the item's centre, or `offset` from its top left corner.
    void click(QQuickItem* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPointF offset = {})
    {
        // Leaves click() alone, not the calling test: a missing item is reported as a failure and
        // the test goes on.
        ASSERT_NE(item, nullptr);
        // A null offset means "not given", so (0, 0) cannot be asked for and gives the centre.
        // Scene coordinates are the window's own, which is what the mouse event takes.
        const QPointF at =
            item->mapToScene(offset.isNull() ? QPointF(item->width() / 2, item->height() / 2) : offset);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, modifiers, at.toPoint());
    }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(StyleControls, TableSortsByHeaderAndChecksAll)
{
    SortRecorder model;
    // The body names "recorder" as its model, so the property has to exist before make() creates
    // the table.
    m_engine.rootContext()->setContextProperty(QStringLiteral("recorder"), &model);
    QQuickWindow* window = make("CorvaneTable { objectName: 'table'; anchors.fill: parent; model: recorder\n"
                                "  columns: [{ title: 'Check', width: 60, sortMode: 3 },"
                                "            { title: 'Name', width: 120, sortMode: 0 }]\n"
                                "  property var checks: []\n"
                                "  onAllChecked: checks = checks.concat([checked]) }");
    ASSERT_NE(window, nullptr);
    // The first click on a header sorts upwards, the second on the same header downwards.
    click(find(QStringLiteral("tableHeader_1")));
    click(find(QStringLiteral("tableHeader_1")));
    click(find(QStringLiteral("tableHeader_0")), Qt::NoModifier, QPointF(3, 3)); // sort mode 3: no sort
    // Three header clicks but two sorts: the click on column 0 must not have reached the model.
    ASSERT_EQ(model.sorts.size(), 2u);
    EXPECT_EQ(model.sorts[0], std::make_pair(1, Qt::AscendingOrder));
    EXPECT_EQ(model.sorts[1], std::make_pair(1, Qt::DescendingOrder));

    click(find(QStringLiteral("tableCheckAll")));
    click(find(QStringLiteral("tableCheckAll")));
    // The handler appends the argument of each allChecked signal, so the list shows the box going
    // on and then off.
    const QVariantList checks = find(QStringLiteral("table"))->property("checks").toList();
    ASSERT_EQ(checks.size(), 2);
    EXPECT_TRUE(checks[0].toBool());
    EXPECT_FALSE(checks[1].toBool());
}

TEST_F(StyleControls, PickerTreeSelectionStates)
{
    auto event = std::make_shared<Corvane::Core::FullInfoEvent>();
    Corvane::Core::Device device;
    device.deviceID = "p1";
    device.name = "Yard";
    device.connectionInfo.host = "10.2.2.2";
    Corvane::Core::DeviceChannel channel;
    channel.deviceID = "p1";
    channel.channelID = "1";
    channel.name = "Gate";
    channel.use = true;
    device.channels["1"] = channel;
    event->devices["p1"] = device;
    // The cache must be filled before make(), because the source model reads the devices as soon
    // as it is completed. The instance is shared by the tests of this program and the device is
    // not taken out again, which is why the filter test below brings its own id.
    QCoreServiceManager::Instance()->DB()->UpdateByEvent(event);

    QQuickWindow* window = make("DeviceListTreeSourceModel { id: source; Component.onCompleted: readDevices() }\n"
                                "CorvaneDeviceSelectionTree { objectName: 'picker'; anchors.fill: parent; "
                                "model: source }");
    ASSERT_NE(window, nullptr);
    QQuickItem* picker = find(QStringLiteral("picker"));
    // Reads the property anew at each call, so every check sees the selection of that moment.
    auto selected = [picker] { return picker->property("selectedDeviceValue").toList(); };
    // Row names are made of the device id and, for a channel, the channel id: "treeRow_p1_1" is
    // channel 1 of p1. The rows appear some time after the model is filled, hence the wait. The
    // streamed lambda runs on failure alone and lists the rows that do exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(QStringLiteral("treeRow_p1_1")) != nullptr; }, 5000)) << [&] {
        std::string names;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName().startsWith(QLatin1String("treeRow_")))
                names += item->objectName().toStdString() + " ";
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(m_window->contentItem());
        return names;
    }();
    // Nothing is selected yet, and that counts as all devices.
    EXPECT_TRUE(picker->property("allDevice").toBool());

    click(find(QStringLiteral("treeRow_p1")));
    ASSERT_EQ(selected().size(), 1);
    EXPECT_EQ(selected()[0].value<QObject*>()->property("uuid").toString(), QStringLiteral("p1"));
    EXPECT_FALSE(picker->property("allDevice").toBool());
    // Ctrl adds to the selection: the device from the plain click and now its channel make two.
    click(find(QStringLiteral("treeRow_p1_1")), Qt::ControlModifier);
    EXPECT_EQ(selected().size(), 2);

    // In this state the same Ctrl click must not add: two entries were selected before it, one is
    // left after it.
    picker->setProperty("state", QStringLiteral("Layout_singleSelection"));
    click(find(QStringLiteral("treeRow_p1_1")), Qt::ControlModifier);
    EXPECT_EQ(selected().size(), 1);

    // An empty state name is the base state of a QML item, so several rows can be selected again.
    picker->setProperty("state", QString());
    click(find(QStringLiteral("allDeviceBox")));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_TRUE(picker->property("allDevice").toBool());
}

TEST_F(StyleControls, AllItemsBoxNamesWhatThePickerHolds)
{
    QQuickWindow* window = make("Row { anchors.fill: parent\n"
                                "CorvaneDeviceSelectionTree { objectName: 'devices'; width: 240; height: 300 }\n"
                                "CorvaneEventFilterTree { objectName: 'events'; width: 240; height: 300 } }");
    ASSERT_NE(window, nullptr);
    for (const auto& [tree, label] : {std::pair{"devices", "All Devices"}, std::pair{"events", "All Events"}}) {
        // Both trees hold a box of the same name, so the search starts inside the tree under test;
        // from the window it would find the first tree's box twice.
        QQuickItem* box = FindItem(find(QString::fromLatin1(tree)), QStringLiteral("allDeviceBox"));
        ASSERT_NE(box, nullptr) << tree;
        EXPECT_EQ(box->property("text").toString(), QString::fromLatin1(label)) << tree;
    }
}

// The log pages filter on the event and user trees' announcements: at each
// one the tree's value already holds the new selection.
TEST_F(StyleControls, FilterTreesAnnounceTheNewSelection)
{
    auto event = std::make_shared<Corvane::Core::FullInfoEvent>();
    Corvane::Core::Device device;
    device.deviceID = "f1";
    device.name = "Dock";
    device.connectionInfo.host = "10.2.2.3";
    event->devices["f1"] = device;
    QCoreServiceManager::Instance()->DB()->UpdateByEvent(event);

    // Each handler stores the length of the selection as it stands when the signal arrives. A tree
    // that signalled before updating its value would store the old length: 0 for the row click and
    // 1 for the box.
    QQuickWindow* window = make(
        "DeviceListTreeSourceModel { id: source; Component.onCompleted: readDevices() }\n"
        "Row { anchors.fill: parent\n"
        "CorvaneEventFilterTree { objectName: 'events'; width: 240; height: 300; model: source\n"
        "  property var seen: []\n"
        "  onSelectedEventChanged: seen = seen.concat([selectedEventValue ? selectedEventValue.length : 0]) }\n"
        "CorvaneUserFilterTree { objectName: 'users'; width: 240; height: 300; model: source\n"
        "  property var seen: []\n"
        "  onSelectedUserChanged: seen = seen.concat([selectedUserValue ? selectedUserValue.length : 0]) } }");
    ASSERT_NE(window, nullptr);
    for (const char* name : {"events", "users"}) {
        QQuickItem* tree = find(QString::fromLatin1(name));
        ASSERT_NE(tree, nullptr);
        QQuickItem* row = nullptr;
        // The lambda assigns while it tests, so row holds the item that was found once the wait
        // succeeds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (row = FindItem(tree, QStringLiteral("treeRow_f1"))) != nullptr; }, 5000))
            << name;
        // Rebuilds of the tree announce the empty selection on their own.
        const int before = tree->property("seen").toList().size();
        // From nothing selected, the row click makes the length 1 and the all-items box brings it
        // back to 0.
        click(row);
        click(FindItem(tree, QStringLiteral("allDeviceBox")));
        const QVariantList seen = tree->property("seen").toList().mid(before);
        ASSERT_EQ(seen.size(), 2) << name;
        EXPECT_EQ(seen[0].toInt(), 1) << name << ": the click's announcement";
        EXPECT_EQ(seen[1].toInt(), 0) << name << ": the all-items box's";
    }
}

TEST_F(StyleControls, AskDialogAndResultMessage)
{
    QQuickWindow* window = make("CorvaneSetupAskDialog { objectName: 'ask'; msg: 'Delete?' }\n"
                                "CorvaneSetupApplyResultMessage { objectName: 'result' }");
    ASSERT_NE(window, nullptr);
    // Looked up among the window's QObject children, because find() sees visual items alone. The
    // message is waited for after open(), as the dialog's content need not be in the scene before
    // that.
    QObject* ask = window->findChild<QObject*>(QStringLiteral("ask"));
    ASSERT_NE(ask, nullptr);
    QMetaObject::invokeMethod(ask, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(QStringLiteral("askMessage")) != nullptr; }, 5000));
    EXPECT_EQ(find(QStringLiteral("askMessage"))->property("text").toString(), QStringLiteral("Delete?"));
    EXPECT_FALSE(ask->property("dontAskAgain").toBool());
    click(find(QStringLiteral("askDontAskAgain")));
    EXPECT_TRUE(ask->property("dontAskAgain").toBool());

    QQuickItem* result = find(QStringLiteral("result"));
    ASSERT_NE(result, nullptr);
    // A QML function with untyped parameters takes each of them as a QVariant, so the argument
    // must be wrapped as one.
    QMetaObject::invokeMethod(result, "showMessage", Q_ARG(QVariant, QStringLiteral("Saved")));
    EXPECT_EQ(result->property("text").toString(), QStringLiteral("Saved"));
    // The text is there at once but the opacity is waited for, so the message may fade in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->property("opacity").toDouble() > 0.99; }, 5000));
}

} // namespace

#include "CorvaneStyleControlsTest.moc"
