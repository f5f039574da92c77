// HealthRefreshBench: the health window's initialize() and the dashboard's
// refreshData() over 500 recorders of 16 channels each in the object cache,
// each timed from the call to the first frame its window draws after it.
// Beside each, the same rows read from the same cache into a
// QStandardItemModel (the health side: nested camera models, shown by the
// very same window through a property map; the dashboard side: the camera
// and error lists, shown by list views with the dashboard's delegates).
// Three rounds, the sides' order turned each round; the GUI thread's CPU
// time and the wall time, median and spread. Offscreen, software scene.
//
//     taskset -c 12-14 build/bench/bench/bench_HealthRefreshBench

#include "FakeCoreService.h"

#include "../CorvaneMediaFramework/BenchRounds.h"

#include <DashboardViewModel.h>
#include <HealthMonitoringCameraListModel.h>
#include <HealthMonitoringDeviceListModel.h>
#include <HealthMonitoringResources.h>
#include <HealthMonitoringViewModel.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Corvane;
using namespace Corvane::Core;

// Builds one made-up installation, puts it into the object cache once, and lets four sides read
// that cache in turn, each filling the models behind a window of its own. main loads the windows
// and lets them draw before any timing starts. It then walks a table of sides, hands each side's
// work to TimeToFrame, and keeps the figures only if a frame came and the row count is right. The
// two Fill functions are the comparison sides and rebuild their models from nothing on each call.
// The order in main matters: environment, application, cache, context properties, QML, first
// frames, rounds.
constexpr int kDevices = 500;
// 500 x 16 makes 8,000 cameras. Installation() and the row checks in main both use these
// constants, so they stay in step when a size changes.
constexpr int kChannels = 16;

// Counts only the calling thread, so work done on other threads shows up in the wall time but not
// here. A single reading means nothing; TimeToFrame takes the difference of two.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Fills one event with a role, a user and all recorders. Every value follows from the loop
// counters, so each run measures the same data.
std::shared_ptr<FullInfoEvent> Installation()
{
    auto info = std::make_shared<FullInfoEvent>();
    UserGroup role;
    role.userGroupID = "role-1";
    role.accessAllResource = true;
    info->userGroups[role.userGroupID] = role;
    User user;
    user.userID = "u-1";
    user.loginID = "alice";
    user.userGroupID = role.userGroupID;
    user.userType = 1;
    info->users[user.userID] = user;
    for (int d = 0; d < kDevices; ++d) {
        // "rec-0499" takes 8 characters and the terminator, so 16 bytes leave room to spare. The
        // four digits keep ids in numeric order when sorted as text, up to 9999.
        char id[16];
        std::snprintf(id, sizeof id, "rec-%04d", d);
        Core::Device device;
        device.deviceID = id;
        device.name = std::string("Recorder ") + id;
        device.modelName = "CRN-1610";
        device.firmwareVersion = "3.01.00_20240501";
        device.utcOffsetMinutes = -540;
        device.connectionInfo.host = "10.0." + std::to_string(d / 250) + "." + std::to_string(d % 250);
        DeviceStatus status;
        status.deviceID = id;
        status.status = d % 10 == 0 ? 1 : 4;
        for (int c = 1; c <= kChannels; ++c) {
            DeviceChannel channel;
            channel.deviceID = id;
            channel.channelID = std::to_string(c);
            channel.name = "cam " + std::to_string(c);
            channel.use = true;
            channel.channelModelName = "CNB-6083";
            channel.channelFirmwareVersion = "1.40.00_20240101";
            channel.channelIPAddress = "192.168.1." + std::to_string(c);
            channel.highCodec = 2;
            channel.highWidth = 1920;
            channel.highHeight = 1080;
            channel.highFrameRate = 30;
            device.channels[channel.channelID] = channel;
            ChannelStatus channelStatus;
            channelStatus.deviceID = id;
            channelStatus.channelID = channel.channelID;
            // Status 0 is what the Fill functions take as not connected, 2 as connected. Recorder
            // 0 has channels 7 and 14 at 0; recorder 5 has 2, 9 and 16, so the mix differs from
            // recorder to recorder.
            channelStatus.status = (d + c) % 7 == 0 ? 0 : 2;
            status.channelStatuses[channel.channelID] = channelStatus;
        }
        info->devices[id] = device;
        info->devicesStatus[id] = status;
        // Recorders 0, 5, 10 and so on, 100 in all, carry both error names. FillDashboardPeer
        // turns them into two error rows with 100 recorders each.
        if (d % 5 == 0)
            info->devicesLatestStatus[id] = {{"SystemEvent.HDDFail", 1}, {"SystemEvent.FanError", 1}};
    }
    return info;
}

// Runs `work`, then the event loop until `window` drew a frame begun after
// it; returns false when no frame came within ten seconds.
bool TimeToFrame(QQuickWindow* window, const std::function<void()>& work, double& wallMs, double& cpuMs,
                 double* callMs = nullptr)
{
    bool drawn = false;
    // Connected before the work runs, so that the flag is in place for the first frame that
    // follows.
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
    QElapsedTimer wall;
    wall.start();
    const double cpu = ThreadCpuMs();
    work();
    // The time of the call alone. It is a part of wallMs, not an addition to it, and a caller that
    // passes no pointer goes without it.
    if (callMs)
        *callMs = wall.nsecsElapsed() / 1e6;
    // Asks for a frame even if the work changed nothing visible. Without it an empty work, as in
    // Settle, could wait out the full ten seconds.
    window->update();
    while (!drawn && wall.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Both figures are written on a timeout too, so the caller has to look at the return value
    // before using them.
    wallMs = wall.nsecsElapsed() / 1e6;
    cpuMs = ThreadCpuMs() - cpu;
    // The lambda refers to the local flag, and the window lives on after this call. Left
    // connected, the next frame would write to a dead variable.
    QObject::disconnect(connection);
    return drawn;
}

// Draws one frame and drops its figures, so that the cost of a window's first showing does not
// land in the first round.
void Settle(QQuickWindow* window)
{
    double wall = 0, cpu = 0;
    TimeToFrame(window, [] {}, wall, cpu);
}

// Returns an item without an owner; the caller must append it to a model or a parent row, which
// then deletes it.
QStandardItem* Item(const QVariant& value, int role)
{
    auto* item = new QStandardItem;
    item->setData(value, role);
    return item;
}

// The health window's rows read from the cache into standard items, as the
// view model reads them (same queries, same firmware look-ups).
void FillHealthPeer(QCoreServiceManager& bridge, QStandardItemModel& model)
{
    using Role = HealthMonitoringDeviceListModel::Role;
    using CameraRole = HealthMonitoringCameraListModel::Role;
    // Each round starts from an empty model, otherwise the second round would end with 1,000 rows
    // and fail the check in main.
    model.clear();
    QCoreServiceDatabase* cache = bridge.DB();
    for (const auto& [id, device] : cache->GetDevices()) {
        DeviceStatus status;
        cache->FindDeviceStatus(id, status);
        auto* row = new QStandardItem;
        // The row holds only a pointer to this model in a variant and does not own it, so the
        // outer model becomes its parent and deletes it.
        auto* cameras = new QStandardItemModel(&model);
        // The names come from a temporary instance of the real list model, so the window's camera
        // delegates find the same roles on both sides.
        cameras->setItemRoleNames(HealthMonitoringCameraListModel().roleNames());
        // Each camera lands in exactly one counter. One that is not connected counts as network
        // whatever its firmware; a connected one counts as firmware if its state is 1, else as
        // normal. For recorder 0 that gives network 2, and the other two add up to 14.
        int normal = 0, network = 0, firmware = 0;
        for (const auto& [channelId, channel] : device.channels) {
            ChannelStatus channelStatus;
            cache->FindChannelStatus(id, channelId, channelStatus);
            const bool connected = channelStatus.status == 2 || channelStatus.status == 4;
            const int state = bridge.checkLatestVersion(QString::fromStdString(channel.channelModelName),
                                                        QString::fromStdString(channel.channelFirmwareVersion));
            auto* camera = new QStandardItem;
            camera->setData(QString::fromStdString(channelId).toInt(), CameraRole::ChannelIdRole);
            camera->setData(QString::fromStdString(channel.channelModelName), CameraRole::CameraModelNameRole);
            camera->setData(QString::fromStdString(channel.name), CameraRole::CameraNameRole);
            camera->setData(connected, CameraRole::CameraStatusRole);
            camera->setData(state, CameraRole::CameraFirmwareVersionRole);
            camera->setData(HealthMonitoringViewModel::profileText(channel.highCodec, channel.highWidth,
                                                                   channel.highHeight, channel.highFrameRate),
                            CameraRole::CameraPrimaryProfileRole);
            camera->setData(QString::fromStdString(channel.channelIPAddress), CameraRole::CameraIpRole);
            cameras->appendRow(camera);
            (connected ? (state == 1 ? firmware : normal) : network)++;
        }
        row->setData(QString::fromStdString(device.modelName), Role::DeviceModelNameRole);
        row->setData(QString::fromStdString(device.name), Role::DeviceNameRole);
        row->setData(bridge.checkLatestVersion(QString::fromStdString(device.modelName),
                                               QString::fromStdString(device.firmwareVersion)),
                     Role::FirmwareVersionRole);
        row->setData(QString::fromStdString(device.connectionInfo.host), Role::IpAddressRole);
        row->setData(int(device.connectionInfo.httpPort), Role::PortNumberRole);
        row->setData(HealthMonitoringViewModel::timeZoneText(device.utcOffsetMinutes), Role::TimezoneRole);
        row->setData(QVariant::fromValue<QObject*>(cameras), Role::CameraListDataRole);
        row->setData(normal, Role::NormalChannelCountRole);
        row->setData(network, Role::NetworkErrorChannelCountRole);
        row->setData(firmware, Role::FirmwareUpdateChannelCountRole);
        // Appended only when all roles are set, so the view gets one insertion of a finished row
        // and no change signal for each setData.
        model.appendRow(row);
    }
}

// The dashboard's camera and error lists read from the cache into
// standard items, as refreshData reads them.
void FillDashboardPeer(QCoreServiceManager& bridge, QStandardItemModel& disconnected, QStandardItemModel& connected,
                       QStandardItemModel& errors)
{
    disconnected.clear();
    connected.clear();
    errors.clear();
    QCoreServiceDatabase* cache = bridge.DB();
    // Turns the cache's order round, from error names per recorder to recorder names per error.
    // The map also keeps the error rows in a fixed order.
    std::map<QString, QStringList> kinds;
    for (const auto& [id, names] : cache->GetDevicesLatestStatus()) {
        Core::Device device;
        if (!cache->FindDevice(id, device))
            continue;
        // A name with the value 0 gives no entry, so a recorder whose values are all 0 appears
        // under no error.
        for (const auto& [name, value] : names)
            if (value)
                kinds[QString::fromStdString(name)].append(QString::fromStdString(device.name));
    }
    for (const auto& [kind, devices] : kinds) {
        // The error name goes into the role that errorPeer calls subTitle. The recorders become
        // child rows, which the flat ListView does not show.
        auto* row = Item(kind, Qt::UserRole + 1);
        errors.appendRow(row);
        for (const QString& device : devices)
            row->appendRow(Item(device, Qt::UserRole + 2));
    }
    const auto mappings = cache->GetGroupMappings();
    for (const auto& [id, device] : cache->GetDevices())
        for (const auto& [channelId, channel] : device.channels) {
            ChannelStatus status;
            // A channel without a status in the cache counts as not live and goes to the
            // disconnected list. So each camera gets exactly one row, and the two lists add up to
            // 8,000.
            const bool live = cache->FindChannelStatus(id, channelId, status) && (status.status == 2 || status.status == 4);
            auto* row = Item(QString::fromStdString(channel.name), Qt::UserRole + 2);
            row->setData(1, Qt::UserRole + 1);
            (live ? connected : disconnected).appendRow(row);
        }
    disconnected.sort(0);
    connected.sort(0);
}

// One delegate serves all three lists. Camera rows have an objectName; top-level error rows hold
// nothing in that role, so it reads as undefined and subTitle is shown. A ListView creates
// delegates only for about the rows in view, so drawing does not grow with the full row count.
const char* const kDashboardPeerQml = R"(
import QtQuick 2.15
Rectangle {
    width: 1280; height: 800; color: "#1a1c20"
    Row {
        anchors.fill: parent
        Repeater {
            model: [disconnectedPeer, connectedPeer, errorPeer]
            delegate: ListView {
                width: 400; height: 800; clip: true
                model: modelData
                delegate: Text { text: model.objectName !== undefined ? model.objectName : model.subTitle
                                 color: "#e0e0e0"; font.pixelSize: 12 }
            }
        }
    }
})";

// main adds to all three vectors together or to none, so the same index means the same round in
// each.
struct Figures
{
    std::vector<double> wall, cpu, call;
};

} // namespace

int main(int argc, char** argv)
{
    // A platform chosen by the caller is kept. It has to be set before QGuiApplication is
    // constructed, which loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The software scene graph draws on the GUI thread, so that thread's CPU time includes the
    // painting.
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QGuiApplication app(argc, argv);
    // Declared before the bridge and the view models, so the directory is removed only after they
    // are gone.
    QTemporaryDir home;
    qputenv("public", home.path().toUtf8());
    initHealthMonitoringResources();

    auto core = std::make_shared<BridgeTest::FakeCoreService>();
    QCoreServiceManager bridge(core);
    // This is the loginID that Installation() gives its user, not the userID "u-1". That user's
    // role has accessAllResource set.
    bridge.DB()->SetLoginUserID("alice");
    bridge.DB()->UpdateByEvent(Installation());

    // Health: ours.
    HealthMonitoringViewModel health(&bridge);
    QQmlEngine ourEngine;
    // Set before create(), so the window's bindings find the view model when they are first
    // evaluated. The view model is declared before the engine and so outlives it.
    ourEngine.rootContext()->setContextProperty(QStringLiteral("healthMonitoringViewModel"), &health);
    QQmlComponent ourComponent(&ourEngine, QUrl(QStringLiteral("qrc:/Qml/View/HealthMonitoring/HealthMonitoringView.qml")));
    std::unique_ptr<QObject> ourRoot(ourComponent.create());
    auto* ourWindow = qobject_cast<QQuickWindow*>(ourRoot.get());
    // Health: the peer, the same window over a property map.
    QStandardItemModel healthPeer;
    healthPeer.setItemRoleNames(HealthMonitoringDeviceListModel().roleNames());
    // Takes the view model's place under the same property names. The four counts stay 0, since
    // FillHealthPeer fills rows only.
    QQmlPropertyMap peerViewModel;
    peerViewModel.insert(QStringLiteral("deviceListProxy"), QVariant::fromValue<QObject*>(&healthPeer));
    for (const char* count : {"cameraNetworkErrorCount", "deviceNetworkErrorCount", "cameraFirmwareUpdateCount",
                              "deviceFirmwareUpdateCount"})
        peerViewModel.insert(QLatin1String(count), 0);
    // An engine of its own, because both windows look up the same context name,
    // healthMonitoringViewModel, and must get different objects.
    QQmlEngine peerEngine;
    peerEngine.rootContext()->setContextProperty(QStringLiteral("healthMonitoringViewModel"), &peerViewModel);
    QQmlComponent peerComponent(&peerEngine, QUrl(QStringLiteral("qrc:/Qml/View/HealthMonitoring/HealthMonitoringView.qml")));
    std::unique_ptr<QObject> peerRoot(peerComponent.create());
    auto* peerWindow = qobject_cast<QQuickWindow*>(peerRoot.get());

    // Dashboard: ours and the peer.
    DashboardViewModel dashboard(&bridge);
    QQuickView dashboardView;
    dashboardView.rootContext()->setContextProperty(QStringLiteral("dashboardViewModel"), &dashboard);
    dashboardView.setSource(QUrl(QStringLiteral("qrc:/Qml/View/Popup/Dashboard/DashboardView.qml")));
    QStandardItemModel disconnectedPeer, connectedPeer, errorPeer;
    for (QStandardItemModel* model : {&disconnectedPeer, &connectedPeer, &errorPeer})
        model->setItemRoleNames({{Qt::UserRole + 1, "objectType"}, {Qt::UserRole + 2, "objectName"}});
    // Replaces the names the loop has just given this model: its first role is subTitle here, not
    // objectType.
    errorPeer.setItemRoleNames({{Qt::UserRole + 1, "subTitle"}, {Qt::UserRole + 2, "objectName"}});
    QQuickView dashboardPeerView;
    dashboardPeerView.rootContext()->setContextProperty(QStringLiteral("disconnectedPeer"), &disconnectedPeer);
    dashboardPeerView.rootContext()->setContextProperty(QStringLiteral("connectedPeer"), &connectedPeer);
    dashboardPeerView.rootContext()->setContextProperty(QStringLiteral("errorPeer"), &errorPeer);
    QQmlComponent dashboardPeerComponent(dashboardPeerView.engine());
    dashboardPeerComponent.setData(kDashboardPeerQml, QUrl());
    // Created in the view's root context, where the three peer models were set; the inline QML
    // refers to them by those names.
    auto* dashboardPeerRoot = qobject_cast<QQuickItem*>(dashboardPeerComponent.create(dashboardPeerView.rootContext()));
    // Both casts give null if the QML failed to load or its root has another type. This must come
    // before the loop below, which uses the windows.
    if (!ourWindow || !peerWindow || dashboardView.status() != QQuickView::Ready || !dashboardPeerRoot) {
        std::fprintf(stderr, "a window did not load: %s %s %s\n", qPrintable(ourComponent.errorString()),
                     qPrintable(peerComponent.errorString()), qPrintable(dashboardPeerComponent.errorString()));
        return 1;
    }
    // The root was created by hand rather than by setSource, so it must be put into the window's
    // scene here, or nothing of it would be drawn. For the same reason the view is sized
    // explicitly.
    dashboardPeerRoot->setParentItem(dashboardPeerView.contentItem());
    dashboardPeerView.resize(1280, 800);
    for (QQuickWindow* window : {ourWindow, peerWindow, static_cast<QQuickWindow*>(&dashboardView),
                                 static_cast<QQuickWindow*>(&dashboardPeerView)}) {
        window->show();
        Settle(window);
    }

    // One row of the table: the window whose frame ends the timing, the work to time, and a check
    // that the work filled its models. The functions capture main's locals by reference, so a Side
    // must not outlive them.
    struct Side
    {
        const char* name;
        QQuickWindow* window;
        std::function<void()> work;
        std::function<bool()> check;
        Figures figures;
    };
    std::vector<Side> sides{
        {"health initialize()", ourWindow, [&] { health.initialize(); },
         [&] { return health.deviceListProxy()->rowCount() == kDevices; }, {}},
        {"health QStandardItemModel", peerWindow, [&] { FillHealthPeer(bridge, healthPeer); },
         [&] { return healthPeer.rowCount() == kDevices; }, {}},
        {"dashboard refreshData()", &dashboardView, [&] { dashboard.refreshData(); },
         [&] { return dashboard.connectedCameraCount() + dashboard.disconnectedCameraCount() == kDevices * kChannels; }, {}},
        {"dashboard QStandardItemModel", &dashboardPeerView,
         [&] { FillDashboardPeer(bridge, disconnectedPeer, connectedPeer, errorPeer); },
         [&] { return connectedPeer.rowCount() + disconnectedPeer.rowCount() == kDevices * kChannels; }, {}},
    };
    for (int round = 0; round < 3; ++round) {
        for (int index : BenchRounds::Rotation(static_cast<int>(sides.size()), round)) {
            Side& side = sides[index];
            double wall = 0, cpu = 0, call = 0;
            // A round without a frame adds no figures, so the ten-second limit never enters the
            // median.
            if (!TimeToFrame(side.window, side.work, wall, cpu, &call)) {
                std::printf("%s: no frame within 10 s in round %d\n", side.name, round + 1);
                continue;
            }
            // Runs after the clocks have stopped, so counting rows costs the side nothing. A fast
            // but incomplete fill is left out.
            if (!side.check()) {
                std::printf("%s: the rows are not all there in round %d\n", side.name, round + 1);
                continue;
            }
            side.figures.wall.push_back(wall);
            side.figures.cpu.push_back(cpu);
            side.figures.call.push_back(call);
            // Answers to the health window's requests are taken between sides.
            core->Drain();
            // Events still pending run here, outside any timed span, instead of in the next side's
            // figures.
            QCoreApplication::processEvents();
        }
    }
    std::printf("HealthRefreshBench: %d devices x %d channels, call to first frame (ms), load %s\n", kDevices,
                kChannels, BenchRounds::LoadAverage().c_str());
    for (const Side& side : sides)
        std::printf("  %-30s wall %s  GUI-thread CPU %s  of it the call %s\n", side.name,
                    BenchRounds::Text(BenchRounds::SpreadOf(side.figures.wall), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(side.figures.cpu), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(side.figures.call), "%.1f").c_str());
    // The aim is only printed, not compared with the figures.
    std::printf("  aim: ours <= 100 ms each\n");
    core->Drain();
    QCoreApplication::processEvents();
    // Slow or skipped rounds still end with 0; only a window that did not load gives 1.
    return 0;
}
