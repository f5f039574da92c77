#include "Controller/ControllerKpd4100.h"
#include "Controller/ControllerManager.h"
#include "Controller/ControllerModel.h"
#include "GridQmlFixture.h"
#include "Player/MediaFrameworkRegistration.h"

#include <QObject>
#include <QPoint>
#include <QQmlContext>
#include <QQuickItem>
#include <QRect>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <utility>
#include <vector>

// The USB PTZ keyboard's signals in the real grid: the manager is the real
// one (its thread never opens a device here); the signals are emitted on the
// GUI thread as the queued delivery from its polling thread would.

namespace GridTest {

// Stands in for the window manager: records the window switches.
class SwitchRecorder : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void switchWindow(QString key, bool toLeft) { calls.emplace_back(key, toLeft); }
    std::vector<std::pair<QString, bool>> calls;
};

namespace {

using namespace Corvane::Media;

QVariantList FourChannels()
{
    QVariantList out;
    for (int i = 0; i < 4; ++i)
        out << QVariantMap{{"deviceId", QStringLiteral("dev%1").arg(i)}, {"channelId", QStringLiteral("1")}};
    return out;
}

class GridController : public GridQml
{
protected:
    void SetUp() override
    {
        GridQml::SetUp();
        registerMediaFrameworkTypes();
        manager = std::make_unique<ControllerManager>();
        contextObjects = {{QStringLiteral("gControllerManager"), manager.get()},
                          {QStringLiteral("windowHandler"), &windowHandler}};
    }
    void TearDown() override
    {
        GridQml::TearDown();
        manager.reset();
    }

    void ptz(ControllerModel::ControllerMode mode, int pan, int tilt, int zoom)
    {
        emit manager->ptzChanged(mode, pan, tilt, zoom);
    }
    void button(ControllerModel::ControllerMode mode, ControllerKpd4100::ControllerButtonAction action)
    {
        emit manager->buttonChanged(mode, action);
    }
    QRect focusedCells() const
    {
        auto* focused = qobject_cast<QQuickItem*>(grid->property("focusedItem").value<QObject*>());
        return focused ? cellsOf(focused) : QRect();
    }

    std::unique_ptr<ControllerManager> manager;
    SwitchRecorder windowHandler;
};

TEST_F(GridController, ScreenModeMovesTheFocusAndTheFourthWindowPressSwitches)
{
    ASSERT_NO_FATAL_FAILURE(load(1280, 720));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    engine->rootContext()->setContextProperty(QStringLiteral("windowGuid"), QStringLiteral("window-1"));
    call("addNewVideoChannels", FourChannels());
    ASSERT_EQ(tiles().size(), 4);
    call("focusByDirection", 0, 0); // the first tile
    ASSERT_EQ(focusedCells().topLeft(), QPoint(0, 0));

    // Joystick right, then down: the focus follows; zoom alone does nothing.
    ptz(ControllerModel::ScreenMode, 50, 0, 0);
    EXPECT_EQ(focusedCells().topLeft(), QPoint(1, 0));
    ptz(ControllerModel::ScreenMode, 0, -50, 0);
    EXPECT_EQ(focusedCells().topLeft(), QPoint(1, 1));
    ptz(ControllerModel::ScreenMode, 0, 0, 100);
    EXPECT_EQ(focusedCells().topLeft(), QPoint(1, 1));

    for (int press = 1; press <= 3; ++press)
        button(ControllerModel::ScreenMode, ControllerKpd4100::MoveLeftWindow);
    EXPECT_TRUE(windowHandler.calls.empty());
    button(ControllerModel::ScreenMode, ControllerKpd4100::MoveLeftWindow);
    ASSERT_EQ(windowHandler.calls.size(), 1u);
    EXPECT_EQ(windowHandler.calls[0].first, QStringLiteral("window-1"));
    EXPECT_TRUE(windowHandler.calls[0].second);
    for (int press = 1; press <= 4; ++press)
        button(ControllerModel::ScreenMode, ControllerKpd4100::MoveRightWindow);
    ASSERT_EQ(windowHandler.calls.size(), 2u);
    EXPECT_FALSE(windowHandler.calls[1].second);
}

TEST_F(GridController, ModeButtonsAndSingleChannelView)
{
    ASSERT_NO_FATAL_FAILURE(load(1280, 720));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    call("addNewVideoChannels", FourChannels());
    call("focusByDirection", 0, 0);

    button(ControllerModel::ScreenMode, ControllerKpd4100::SetPtzMode);
    EXPECT_EQ(manager->kpd4100ControllerMode(), ControllerModel::PtzMode);

    button(ControllerModel::PtzMode, ControllerKpd4100::SwitchSingleChannelMode);
    EXPECT_TRUE(grid->property("zoomFullScreen").toBool());
    button(ControllerModel::PtzMode, ControllerKpd4100::SwitchMultiChannelMode);
    EXPECT_FALSE(grid->property("zoomFullScreen").toBool());
    // In PTZ mode the joystick leaves the focus where it is.
    const QRect before = focusedCells();
    ptz(ControllerModel::PtzMode, 50, 0, 0);
    EXPECT_EQ(focusedCells(), before);

    button(ControllerModel::PtzMode, ControllerKpd4100::SetScreenMode);
    EXPECT_EQ(manager->kpd4100ControllerMode(), ControllerModel::ScreenMode);
}

} // namespace
} // namespace GridTest

#include "GridControllerQmlTest.moc"
