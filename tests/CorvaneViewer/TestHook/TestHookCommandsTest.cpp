#include "TestHookCommands.h"
#include "TestHookServer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Corvane::TestHook::TestHookCommands;

// A window with what the commands work on: two rows holding a label of the
// same name, a text input, a button counting clicks, a method, and a
// context object.
constexpr const char* kDocument = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    objectName: "hookTestWindow"
    width: 400; height: 300; visible: true
    property string mode: "start"
    property bool remakeOnFrame: false
    function add(a, b) { return a + b }
    onFrameSwapped: if (remakeOnFrame) { remakeOnFrame = false; remade.model = 0; remade.model = 1 }
    Column {
        Repeater {
            model: 2
            Item {
                objectName: "row"
                width: 200; height: 40
                Text { objectName: "label"; text: "row " + index }
            }
        }
        TextInput { objectName: "input"; width: 200; height: 30 }
        Rectangle {
            objectName: "button"
            property int clicks: 0
            width: 100; height: 40; color: "teal"
            MouseArea { anchors.fill: parent; onClicked: parent.clicks += 1 }
        }
        Rectangle { objectName: "hidden"; visible: false; width: 10; height: 10 }
        Repeater {
            id: remade
            model: 1
            Rectangle {
                objectName: "remadeRow"
                property int clicks: 0
                width: 100; height: 20
                MouseArea { anchors.fill: parent; onClicked: parent.clicks += 1 }
            }
        }
        Rectangle {
            objectName: "hoverTarget"
            readonly property bool under: hoverArea.containsMouse
            width: 100; height: 30
            MouseArea { id: hoverArea; anchors.fill: parent; hoverEnabled: true }
        }
        Rectangle {
            objectName: "pad"
            property int modifiers: -1
            property int wheelAngle: 0
            width: 100; height: 30
            MouseArea {
                anchors.fill: parent
                onClicked: parent.modifiers = mouse.modifiers
                onWheel: parent.wheelAngle += wheel.angleDelta.y
            }
        }
        Row {
            objectName: "choices"
            property string chosen: ""
            Text { text: "Beta"; width: 40; height: 20 }
            Repeater {
                model: ["Alpha", "Beta"]
                Rectangle {
                    property string text: modelData
                    signal clicked()
                    width: 40; height: 20
                    onClicked: parent.chosen = text
                    MouseArea { anchors.fill: parent; onClicked: parent.clicked() }
                }
            }
        }
    }
}
)";

class TestHookCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->loadData(kDocument);
        ASSERT_EQ(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    }

    static QJsonObject run(const char* json)
    {
        return TestHookCommands::run(QJsonDocument::fromJson(json).object());
    }

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
};

TEST_F(TestHookCommandsTest, ListsWindowsAndFindsObjectsByNameAndPath)
{
    const QJsonArray windows = run(R"({"cmd":"windows"})").value("windows").toArray();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.at(0).toObject().value("objectName").toString(), "hookTestWindow");

    const QJsonObject second = run(R"({"cmd":"find","name":"row/label","index":1})");
    EXPECT_TRUE(second.value("found").toBool());
    EXPECT_EQ(second.value("geometry").toObject().value("y").toInt(), 40);
    EXPECT_FALSE(run(R"({"cmd":"find","name":"row/label","index":2})").value("found").toBool());
    EXPECT_FALSE(run(R"({"cmd":"find","name":"hidden"})").value("visible").toBool());
    const QJsonArray names = run(R"({"cmd":"names"})").value("names").toArray();
    EXPECT_TRUE(names.contains("button"));
    EXPECT_FALSE(names.contains("hidden"));
}

TEST_F(TestHookCommandsTest, ReadsWritesAndCalls)
{
    EXPECT_EQ(run(R"({"cmd":"get","name":"row/label","index":1,"property":"text"})").value("value").toString(), "row 1");
    EXPECT_EQ(run(R"({"cmd":"get","property":"mode"})").value("value").toString(), "start");
    EXPECT_TRUE(run(R"({"cmd":"set","property":"mode","value":"next"})").value("ok").toBool());
    EXPECT_EQ(m_window->property("mode").toString(), "next");
    // A path through an object-valued property.
    EXPECT_EQ(run(R"({"cmd":"get","name":"button","property":"parent.objectName"})").value("value").toString(), "");
    EXPECT_EQ(run(R"({"cmd":"invoke","method":"add","args":[2,3]})").value("value").toInt(), 5);
    // Several matches of a name at once; null for one that is not there.
    const QJsonArray texts =
        run(R"({"cmd":"get","name":"row/label","indices":[1,0,2],"property":"text"})").value("values").toArray();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts.at(0).toString(), "row 1");
    EXPECT_EQ(texts.at(1).toString(), "row 0");
    EXPECT_TRUE(texts.at(2).isNull());
}

// A watch on a column keeps every value its cells took, a state that
// passed between two reads too; other columns are not its business.
TEST_F(TestHookCommandsTest, WatchRecordsEveryValueOfAColumn)
{
    QStandardItemModel table(2, 2);
    table.setData(table.index(0, 1), "0");
    table.setData(table.index(1, 1), "Uploading");
    m_engine->rootContext()->setContextProperty("statusTable", &table);
    const QJsonObject watch = run(R"({"cmd":"watchCells","context":"statusTable","column":1})");
    ASSERT_TRUE(watch.value("ok").toBool()) << watch.value("error").toString().toStdString();
    for (const char* state : {"Downloading", "40", "Success"})
        table.setData(table.index(0, 1), state);
    table.setData(table.index(1, 0), "another column");
    table.appendRow({new QStandardItem("name"), new QStandardItem("Downloading")});

    const QJsonObject command{{"cmd", "watched"}, {"watch", watch.value("watch")}};
    const QJsonObject all = TestHookCommands::run(command);
    EXPECT_EQ(QJsonDocument(all.value("changes").toArray()).toJson(QJsonDocument::Compact),
              R"([[0,"0"],[1,"Uploading"],[0,"Downloading"],[0,"40"],[0,"Success"],[2,"Downloading"]])");
    EXPECT_EQ(all.value("next").toInt(), 6);
    QJsonObject later = command;
    later.insert("since", 5);
    EXPECT_EQ(TestHookCommands::run(later).value("changes").toArray().size(), 1);
    EXPECT_FALSE(run(R"({"cmd":"watched","watch":999})").value("ok").toBool());
    EXPECT_FALSE(run(R"({"cmd":"watchCells","context":"statusTable","column":2})").value("ok").toBool());
    EXPECT_FALSE(run(R"({"cmd":"watchCells","context":"statusTable","column":1,"role":"nope"})").value("ok").toBool());
}

TEST_F(TestHookCommandsTest, ClicksAndTypesThroughTheWindow)
{
    ASSERT_TRUE(run(R"({"cmd":"click","name":"button"})").value("ok").toBool());
    EXPECT_EQ(run(R"({"cmd":"get","name":"button","property":"clicks"})").value("value").toInt(), 1);
    const QJsonObject typed = run(R"({"cmd":"type","name":"input","text":"Ab1#"})");
    ASSERT_TRUE(typed.value("ok").toBool()) << typed.value("error").toString().toStdString();
    EXPECT_EQ(typed.value("text").toString(), "Ab1#");
    // A hidden item takes no clicks.
    EXPECT_FALSE(run(R"({"cmd":"click","name":"hidden"})").value("ok").toBool());
    // A row made anew while the click waits for the window to settle takes
    // the click in place of the one first found.
    m_window->setProperty("remakeOnFrame", true);
    const QJsonObject remade = run(R"({"cmd":"click","name":"remadeRow"})");
    ASSERT_TRUE(remade.value("ok").toBool()) << remade.value("error").toString().toStdString();
    EXPECT_FALSE(m_window->property("remakeOnFrame").toBool()) << "the row was not made anew";
    EXPECT_EQ(run(R"({"cmd":"get","name":"remadeRow","property":"clicks"})").value("value").toInt(), 1);
}

// A click may hold keys down; the wheel turns over an item; an entry is
// found by the text it shows, the control among same-text items first.
TEST_F(TestHookCommandsTest, ClicksWithKeysHeldTurnsTheWheelAndPicksAnEntryByItsText)
{
    ASSERT_TRUE(run(R"({"cmd":"click","name":"pad","modifiers":["ctrl","shift"]})").value("ok").toBool());
    EXPECT_EQ(run(R"({"cmd":"get","name":"pad","property":"modifiers"})").value("value").toInt(),
              int(Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_TRUE(run(R"({"cmd":"wheel","name":"pad","angle":-240})").value("ok").toBool());
    EXPECT_EQ(run(R"({"cmd":"get","name":"pad","property":"wheelAngle"})").value("value").toInt(), -240);
    ASSERT_TRUE(run(R"({"cmd":"click","name":"choices","withText":"Beta"})").value("ok").toBool());
    EXPECT_EQ(run(R"({"cmd":"get","name":"choices","property":"chosen"})").value("value").toString(), "Beta");
    EXPECT_FALSE(run(R"({"cmd":"find","name":"choices","withText":"Gamma"})").value("found").toBool());
}

// "hover" rests the pointer on an item, no button held; another item takes
// it away again.
TEST_F(TestHookCommandsTest, HoversWithoutPressing)
{
    ASSERT_TRUE(run(R"({"cmd":"hover","name":"hoverTarget"})").value("ok").toBool());
    EXPECT_TRUE(run(R"({"cmd":"get","name":"hoverTarget","property":"under"})").value("value").toBool());
    EXPECT_EQ(run(R"({"cmd":"get","name":"button","property":"clicks"})").value("value").toInt(), 0);
    ASSERT_TRUE(run(R"({"cmd":"hover","name":"button"})").value("ok").toBool());
    EXPECT_FALSE(run(R"({"cmd":"get","name":"hoverTarget","property":"under"})").value("value").toBool());
    EXPECT_FALSE(run(R"({"cmd":"hover","name":"hidden"})").value("ok").toBool());
}

TEST_F(TestHookCommandsTest, GrabsTheWindowToAPng)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("window.png");
    const QJsonObject reply = TestHookCommands::run({{"cmd", "grab"}, {"path", path}});
    ASSERT_TRUE(reply.value("ok").toBool()) << reply.value("error").toString().toStdString();
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 400);
    // The button's teal is in the picture.
    EXPECT_EQ(QColor(image.pixel(50, 130)), QColor("teal"));
}

TEST_F(TestHookCommandsTest, RefusesWhatItCannotDo)
{
    for (const char* bad : {R"({"cmd":"launch"})", R"({"cmd":"click"})", R"({"cmd":"get","name":"nothing","property":"x"})",
                            R"({"cmd":"get","name":"button","property":"nope"})",
                            R"({"cmd":"invoke","method":"add","args":[1]})",
                            R"({"cmd":"grab","path":"relative.png"})", R"({"cmd":"grab","path":"/tmp/not-a-png.txt"})",
                            R"({"cmd":"key","key":"F13"})", R"({"cmd":"get","window":7,"property":"mode"})"}) {
        const QJsonObject reply = run(bad);
        EXPECT_FALSE(reply.value("ok").toBool()) << bad;
        EXPECT_FALSE(reply.value("error").toString().isEmpty()) << bad;
    }
}

TEST(TestHookServer, StartsOnlyWhenTheVariableNamesASocket)
{
    qunsetenv(Corvane::TestHook::SocketVariable);
    EXPECT_EQ(Corvane::TestHook::startIfRequested(qApp), nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath("hook.sock");
    qputenv(Corvane::TestHook::SocketVariable, path.toLocal8Bit());
    std::unique_ptr<QObject> server(Corvane::TestHook::startIfRequested(nullptr));
    qunsetenv(Corvane::TestHook::SocketVariable);
    ASSERT_NE(server, nullptr);

    // One line in, one line out, in order; a line that is not JSON gets an
    // error and the connection stays.
    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("not json\n{\"cmd\":\"windows\"}\n");
    QList<QJsonObject> replies;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (socket.canReadLine())
                replies.append(QJsonDocument::fromJson(socket.readLine()).object());
            return replies.size() == 2;
        },
        10000));
    EXPECT_FALSE(replies.at(0).value("ok").toBool());
    EXPECT_TRUE(replies.at(1).value("ok").toBool());
    EXPECT_TRUE(replies.at(1).contains("windows"));
}

} // namespace
