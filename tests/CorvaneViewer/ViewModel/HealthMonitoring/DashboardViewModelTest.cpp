// The dashboard over a seeded object cache: error lists from the latest
// device statuses, camera lists from the channel statuses with the group and
// recorder filters, the trees, the empty chart; and its QML view showing
// them (a picture under Xvfb).

#include "HealthTestFixture.h"

#include <DashboardCameraSortFilterProxyModel.h>
#include <DashboardDeviceErrorListModel.h>
#include <DashboardViewModel.h>
#include <HealthMonitoringResources.h>
#include <CorvaneStyleRegistration.h>

#include "support/QuickScreens.h"

#include <QAbstractItemModelTester>
#include <QPointF>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace HealthTest;
using Category = DashboardViewModel::Category;

class DashboardTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        auto info = FullInfo();
        info->groups["g-1"] = MakeGroup("g-1", "East");
        info->groups["g-2"] = MakeGroup("g-2", "Dock", "g-1");
        info->groupMappings["rec-1_2"] = "g-2";
        info->groupMappings["rec-2_1"] = "g-1";
        Core::Device one = MakeDevice("rec-1", {MakeChannel("rec-1", "1", "Lobby"), MakeChannel("rec-1", "2", "Dock door"),
                                                MakeChannel("rec-1", "3", "Spare", false)});
        one.name = "Lobby NVR";
        Core::Device two = MakeDevice("rec-2", {MakeChannel("rec-2", "1", "Yard")});
        two.name = "Yard NVR";
        Core::Device three = MakeDevice("rec-3", {});
        three.name = "Quiet NVR";
        for (const Core::Device& device : {one, two, three})
            info->devices[device.deviceID] = device;
        info->devicesStatus["rec-1"] = MakeStatus("rec-1", {{"1", 2}, {"2", 0}}, 4);
        info->devicesStatus["rec-2"] = MakeStatus("rec-2", {}, 4);
        info->devicesStatus["rec-3"] = MakeStatus("rec-3", {}, 4);
        info->devicesLatestStatus["rec-1"] = {{"SystemEvent.HDDFail", 1}, {"SystemEvent.FanError", 1},
                                              {"SystemEvent.CPUFanError", 1}, {"SystemEvent.DualSMPSFail", 0},
                                              {"MotionDetection", 1}};
        info->devicesLatestStatus["rec-2"] = {{"SystemEvent.HDDFail", 1}, {"SystemEvent.CpuOverload", 1},
                                              {"SystemEvent.CoreService.DeviceDisconnectedByService", 1}};
        info->devicesLatestStatus["ghost"] = {{"SystemEvent.HDDFail", 1}}; // not registered
        Seed(info);
        m_model = std::make_unique<DashboardViewModel>(m_bridge.get());
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            m_model->disconnectedCameraListSortFilterProxyModel(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            m_model->groupTreeProxyModel(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            m_model->diskErrorListModel(), QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    void TearDown() override
    {
        m_testers.clear();
        m_model.reset();
        BridgeFixture::TearDown();
    }

    static QStringList names(QAbstractItemModel* model)
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data(DashboardCameraListModel::ObjectNameRole).toString();
        return out;
    }

    std::unique_ptr<DashboardViewModel> m_model;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

TEST(DashboardCategories, StatusNamesByCategory)
{
    struct Case { const char* name; Category category; };
    const Case cases[] = {
        {"SystemEvent.DualSMPSFail", Category::Power},        {"SystemEvent.HDDFull", Category::Disk},
        {"SystemEvent.SDFail", Category::Disk},               {"SystemEvent.NASDisconnect", Category::Disk},
        {"SystemEvent.RAIDRebuildStart", Category::Disk},     {"SystemEvent.iSCSIDisconnect", Category::Disk},
        {"SystemEvent.RecordFiltering", Category::Disk},      {"SystemEvent.RecordingError", Category::Disk},
        {"SystemEvent.CpuOverload", Category::Overload},      {"SystemEvent.NetCamTrafficOverFlow", Category::Overload},
        {"SystemEvent.LowFps", Category::Overload},           {"SystemEvent.MemoryError", Category::Overload},
        {"SystemEvent.CoreService.DeviceDisconnectedByService", Category::Connection},
        {"SystemEvent.FanError", Category::Fan},              {"SystemEvent.RightFanError", Category::Fan},
        {"SystemEvent.AlarmInput", Category::None},           {"HDDFail", Category::None},
        {"SystemEvent.", Category::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DashboardViewModel::categoryOf(QLatin1String(c.name)), c.category) << c.name;
}

TEST_F(DashboardTest, RefreshFillsCountsListsAndTrees)
{
    EXPECT_EQ(m_model->recorderErrorCount(), 0); // nothing before the first refresh
    QSignalSpy errors(m_model.get(), &DashboardViewModel::recorderErrorCountChanged);
    QSignalSpy chart(m_model.get(), &DashboardViewModel::chartDataUpdated);
    m_model->refreshData();

    EXPECT_EQ(m_model->recorderCount(), 3);
    EXPECT_EQ(m_model->powerErrorCount(), 0); // its flag is off
    EXPECT_EQ(m_model->diskErrorCount(), 2);
    EXPECT_EQ(m_model->overloadErrorCount(), 1);
    EXPECT_EQ(m_model->connectionErrorCount(), 1);
    EXPECT_EQ(m_model->fanErrorCount(), 2);
    EXPECT_EQ(m_model->recorderErrorCount(), 6);
    EXPECT_GE(errors.count(), 1);
    EXPECT_EQ(chart.count(), 1);
    DashboardDeviceErrorListModel* disk = m_model->diskErrorListModel();
    ASSERT_EQ(disk->rowCount(), 1);
    EXPECT_EQ(disk->index(0).data(DashboardDeviceErrorListModel::SubTitleRole).toString(),
              QStringLiteral("SystemEvent.HDDFail"));
    EXPECT_EQ(m_model->fanErrorListModel()->rowCount(), 2);

    EXPECT_EQ(m_model->disconnectedCameraCount(), 2);
    EXPECT_EQ(m_model->connectedCameraCount(), 1);
    auto* disconnected = static_cast<DashboardCameraSortFilterProxyModel*>(
        m_model->disconnectedCameraListSortFilterProxyModel());
    auto* connected = static_cast<DashboardCameraSortFilterProxyModel*>(m_model->connectedCameraListSortFilterProxyModel());
    EXPECT_EQ(names(disconnected), (QStringList{"Dock door", "Yard"}));
    EXPECT_EQ(names(connected), (QStringList{"Lobby"}));

    // A group shows its own cameras and those of its sub-groups; the counts
    // stay those of the whole lists.
    struct Filter { bool byGroup; bool byDevice; const char* id; QStringList shown; };
    const Filter filters[] = {{true, false, "g-1", {"Dock door", "Yard"}}, {true, false, "g-2", {"Dock door"}},
                              {false, true, "rec-2", {"Yard"}},            {false, false, "", {"Dock door", "Yard"}}};
    for (const Filter& f : filters) {
        disconnected->setUseGroupFilter(f.byGroup);
        disconnected->setUseDeviceFilter(f.byDevice);
        (f.byGroup ? static_cast<void>(disconnected->setGroupId(QLatin1String(f.id)))
                   : disconnected->setDeviceId(QLatin1String(f.id)));
        disconnected->invalidate();
        EXPECT_EQ(names(disconnected), f.shown) << f.id;
        EXPECT_EQ(m_model->disconnectedCameraCount(), 2);
    }

    // Groups nested under the root, one node per recorder.
    ASSERT_EQ(m_model->groupTreeModel()->rowCount(), 1);
    const QModelIndex east = m_model->groupTreeModel()->index(0, 0);
    EXPECT_EQ(m_model->groupTreeModel()->rowCount(east), 1);
    EXPECT_EQ(m_model->deviceTreeModel()->rowCount(), 3);
}

TEST_F(DashboardTest, ChartHasTheSixSeriesWithSevenZerosEach)
{
    const QVariantMap chart = m_model->getChartData();
    EXPECT_EQ(chart.value(QStringLiteral("labels")).toStringList(),
              (QStringList{"6/1", "6/2", "6/3", "6/4", "6/5", "6/6", "6/7"}));
    const QVariantList sets = chart.value(QStringLiteral("datasets")).toList();
    ASSERT_EQ(sets.size(), 6);
    const char* const labels[] = {"Power error", "SystemEvent.RecordingError", "Overload", "Connection error",
                                  "SystemEvent.FanError", "Disconnected"};
    const char* const colours[] = {"#FFA722", "#7C88EB", "#D13022", "#4356FF", "#CC601A", "#2738D0"};
    for (int i = 0; i < 6; ++i) {
        const QVariantMap set = sets.at(i).toMap();
        EXPECT_EQ(set.value(QStringLiteral("label")).toString(), QLatin1String(labels[i]));
        EXPECT_EQ(set.value(QStringLiteral("borderColor")).toString(), QLatin1String(colours[i]));
        EXPECT_EQ(set.value(QStringLiteral("pointBorderColor")).toString(), QStringLiteral("#C4C4C4"));
        EXPECT_FALSE(set.value(QStringLiteral("fill")).toBool());
        EXPECT_EQ(set.value(QStringLiteral("data")).toList(), (QVariantList{0, 0, 0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(m_model->getChartData(), chart);
}

TEST_F(DashboardTest, ViewShowsCountsListsAndAnEmptyChart)
{
    initHealthMonitoringResources();
    Corvane::Viewer::RegisterCorvaneStyle();
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.rootContext()->setContextProperty(QStringLiteral("dashboardViewModel"), m_model.get());
    view.setSource(QUrl(QStringLiteral("qrc:/Qml/View/Popup/Dashboard/DashboardView.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QQuickItem* root = view.rootObject();
    auto item = [&](QQuickItem* from, const char* name) { return CorvaneTest::FindQuickItem(from, QLatin1String(name)); };
    auto text = [&](QQuickItem* from, const char* name) {
        QQuickItem* found = item(from, name);
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    };

    // Shown means refreshed.
    EXPECT_FALSE(item(root, "recorderNormalCard")->isVisible());
    EXPECT_TRUE(item(root, "recorderErrorCard")->isVisible());
    EXPECT_EQ(text(root, "recorderTotalText"), QStringLiteral("Total 3"));
    EXPECT_EQ(text(root, "recorderErrorTotalText"), QStringLiteral("Error 6"));
    EXPECT_EQ(text(root, "diskErrorCountText"), QStringLiteral("Disk error 2"));
    EXPECT_EQ(text(root, "fanErrorCountText"), QStringLiteral("Fan error 2"));
    EXPECT_EQ(text(root, "cameraTotalText"), QStringLiteral("Total 3"));
    EXPECT_EQ(text(root, "cameraErrorTotalText"), QStringLiteral("Error 2"));
    EXPECT_FALSE(item(root, "powerErrorList")->isVisible());
    QQuickItem* diskKind = item(item(root, "diskErrorList"), "diskErrorList_kind_0");
    ASSERT_NE(diskKind, nullptr);
    EXPECT_EQ(text(diskKind, "errorKindName"), QStringLiteral("SystemEvent.HDDFail"));
    EXPECT_EQ(text(diskKind, "errorObject_0"), QStringLiteral("Lobby NVR"));
    EXPECT_EQ(text(diskKind, "errorObject_1"), QStringLiteral("Yard NVR"));
    EXPECT_EQ(item(root, "disconnectedCameraList")->property("count").toInt(), 2);
    EXPECT_EQ(item(root, "connectedCameraList")->property("count").toInt(), 1);
    EXPECT_EQ(item(root, "errorChart")->property("peak").toInt(), 0);

    // "GROUP", then a click on the sub-group "Dock", shown under "East":
    // one disconnected camera is left. "NVR", then "Yard NVR": its camera.
    const auto clickOn = [&](QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    };
    const auto shownRow = [&](const char* tree, const char* row) {
        QQuickItem* found = nullptr;
        CorvaneTest::WaitForGui([&] {
            found = item(item(root, tree), row);
            return found && found->isVisible() && found->width() > 0;
        });
        // The frame that places a tree just shown.
        CorvaneTest::WaitForGui([] { return false; }, 100);
        return found;
    };
    clickOn(item(root, "cameraFilterGROUP"));
    ASSERT_TRUE(CorvaneTest::WaitForGui([&] { return item(root, "groupTreeList")->isVisible(); }));
    QQuickItem* east = shownRow("groupTreeList", "treeRow_g-1");
    QQuickItem* dock = shownRow("groupTreeList", "treeRow_g-2");
    ASSERT_TRUE(east && dock) << "the group tree does not show the nested group";
    EXPECT_GT(dock->mapToScene(QPointF(0, 0)).x(), east->mapToScene(QPointF(0, 0)).x()); // indented
    clickOn(dock);
    EXPECT_TRUE(CorvaneTest::WaitForGui(
        [&] { return item(root, "disconnectedCameraList")->property("count").toInt() == 1; }));
    EXPECT_EQ(text(root, "cameraErrorTotalText"), QStringLiteral("Error 2"));
    if (CorvaneTest::CanGrabWindows()) {
        EXPECT_TRUE(CorvaneTest::SaveWindowShot(&view, QStringLiteral(HEALTH_SCREENSHOT_DIR),
                                                QStringLiteral("dashboard_group_tree")));
    }

    clickOn(item(root, "cameraFilterNVR"));
    ASSERT_TRUE(CorvaneTest::WaitForGui([&] { return item(root, "deviceTreeList")->isVisible(); }));
    clickOn(shownRow("deviceTreeList", "treeRow_rec-2"));
    EXPECT_TRUE(CorvaneTest::WaitForGui([&] {
        QQuickItem* list = item(root, "disconnectedCameraList");
        return list->property("count").toInt() == 1 && text(list, "cameraRow_0").endsWith(QLatin1String("Yard"));
    })) << "the recorder tree's click did not filter by it";

    if (CorvaneTest::CanGrabWindows())
        EXPECT_TRUE(CorvaneTest::SaveWindowShot(&view, QStringLiteral(HEALTH_SCREENSHOT_DIR), QStringLiteral("dashboard")));
    else
        CorvaneTest::RunThisTestUnderXvfb("DashboardTest.ViewShowsCountsListsAndAnEmptyChart");
}

} // namespace
