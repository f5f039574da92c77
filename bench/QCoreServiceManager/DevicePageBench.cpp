// The set-up window's device page over an object cache of 500 devices x 16
// channels: the time from gotoSetup(Device List) and the tree's rebuild to
// the first frame drawn offscreen with the tree filled (the list holds every
// device and shows the first one with its channels), split into the tree
// model's rebuild and the rest (QML), beside the same tree layout (a list that makes only the
// rows in view) over a QStandardItemModel filled with one item per node
// from the same records. Median and spread of 3 rounds, order rotated.
// Aim: ours <= 300 ms.

#include <CorvaneStyleRegistration.h>
#include <SetupDeviceRegistration.h>
#include <SetupMenuRegistration.h>
#include <SetupTreeRegistration.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardItemModel>
#include <QUrl>
#include <QVariant>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::Core;

namespace {

// Measures how long a page with a large device tree takes to appear, for the real window and for a
// plain Qt model with a similar layout. One made-up event fills the process-wide cache once, and
// both sides read their records from it in every round. Each side builds its own engine and
// window, waits for a first frame, and only then starts its clock. Everything runs on the main
// thread without a running event loop, so the wait helpers process events themselves. They
// recognise a finished tree by QML object names, which must therefore match the names in the
// pages.
constexpr int kDevices = 500;
constexpr int kChannels = 16;

std::shared_ptr<FullInfoEvent> Scenario()
{
    auto event = std::make_shared<FullInfoEvent>();
    for (int d = 0; d < kDevices; ++d) {
        Device device;
        device.deviceID = "dev-" + std::to_string(d);
        device.name = "Recorder " + std::to_string(d);
        // Keeps the last part of the address within 1 to 250: device 249 ends in 0.250 and device
        // 250 in 1.1.
        device.connectionInfo.host = "10.0." + std::to_string(d / 250) + "." + std::to_string(d % 250 + 1);
        DeviceStatus status;
        status.deviceID = device.deviceID;
        // Peer shows a device with status 4 or 5 as green.
        status.status = 4;
        for (int c = 1; c <= kChannels; ++c) {
            DeviceChannel channel;
            channel.deviceID = device.deviceID;
            channel.channelID = std::to_string(c);
            channel.name = "Camera " + std::to_string(d) + "-" + std::to_string(c);
            channel.use = true;
            device.channels[channel.channelID] = channel;
            ChannelStatus channelStatus;
            channelStatus.deviceID = device.deviceID;
            channelStatus.channelID = channel.channelID;
            // Channels 5, 10 and 15 of every device get 1 and the other 13 get 2, so both colours
            // occur. Peer draws 2 as green and 1 as red.
            channelStatus.status = c % 5 == 0 ? 1 : 2;
            status.channelStatuses[channel.channelID] = channelStatus;
        }
        // Stored by copy, so this comes after the loop that fills the channels.
        event->devices[device.deviceID] = device;
        event->devicesStatus[device.deviceID] = status;
    }
    return event;
}

// Processes events until done() holds or ms have passed, and returns whether it held. The
// condition is tested first, so one that is already true costs no event pass.
bool WaitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        // This handles pending events for up to 1 ms and does not sleep when there are none. The
        // loop therefore spins, and its own CPU time is part of the cpu figure of both sides.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Searches depth first through the visual children, which is where a list puts the rows it makes,
// and returns the first match. Rows that the list has not created are not found. A null item gives
// null, so callers may pass the result of a failed lookup.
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

// Waits for the next frame the window draws.
bool NextFrame(QQuickWindow* window)
{
    bool drawn = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
    // A scene in which nothing changes draws no frame, so one is asked for.
    window->update();
    const bool ok = WaitFor([&drawn] { return drawn; });
    // Disconnected on success and on timeout alike, because the slot writes to a local variable
    // that ends with this call.
    QObject::disconnect(connection);
    return ok;
}

// The list of devices holds them all and shows the first with its first
// channel: the tree is filled and drawn.
bool TreeFilled(QQuickWindow* window, const QString& list, const QString& firstRow, const QString& firstChannel)
{
    // The count covers all rows of the model, made or not, while the two named items exist only
    // once the list has created them. Together they show that the data is complete and the top of
    // the tree is built. The view is null until its page is loaded, which counts as not filled
    // yet.
    QQuickItem* view = FindItem(window->contentItem(), list);
    return view && view->property("count").toInt() == kDevices && FindItem(window->contentItem(), firstRow)
           && FindItem(window->contentItem(), firstChannel);
}

// One side's result in one round, in milliseconds. total includes model. ok is set only after the
// last step, so every early return hands back a failed sample.
struct Sample
{
    double total = 0;
    double cpu = 0; // the process's CPU time over the same span
    double model = 0;
    bool ok = false;
};

// The process's CPU time in ms (every thread: the scene may draw in its own).
double ProcessCpuMs()
{
    timespec spec{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spec);
    return spec.tv_sec * 1e3 + spec.tv_nsec / 1e6;
}

// Ours: the real set-up window, device page shown from the home view and
// its tree read again from the cache, as the window does when the viewer
// initializes its trees.
Sample Ours()
{
    Sample sample;
    // A new engine per round, so the window and its page are built again rather than shown a
    // second time.
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Setup/SetupMainView.qml")));
    if (engine.rootObjects().isEmpty())
        return sample;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QMetaObject::invokeMethod(window, "gotoHome");
    // Creating, exposing and first drawing the window happen before the clock starts; the timed
    // span begins at the home view.
    if (!WaitFor([window] { return window->isExposed(); }) || !NextFrame(window))
        return sample;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = ProcessCpuMs();
    // An untyped QML function takes its parameters as QVariant, so the argument has to be passed
    // as one for the call to be found.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 0));
    QQuickItem* page = nullptr;
    // The page may appear only after some events have been processed. The condition stores the
    // item it finds, so page is set whenever the wait succeeds.
    if (!WaitFor([&] { return (page = FindItem(window->contentItem(), QStringLiteral("deviceListView"))) != nullptr; }))
        return sample;
    auto* tree = page->property("treeModel").value<QObject*>();
    if (!tree)
        return sample;
    // The model's share: the rebuild itself (the list drops and makes its
    // rows when it draws next).
    QElapsedTimer modelTimer;
    modelTimer.start();
    // Caller and model live on the same thread, so the call runs directly and has finished when
    // the timer is read.
    QMetaObject::invokeMethod(tree, "readDevices");
    sample.model = modelTimer.nsecsElapsed() / 1e6;
    // The list makes its rows when it draws, so a frame is forced before the rows are looked for.
    if (!NextFrame(window) || !WaitFor([window] {
            return TreeFilled(window, QStringLiteral("deviceTreeList"), QStringLiteral("deviceRow_dev-0"),
                              QStringLiteral("channelRow_dev-0_1"));
        }))
        return sample;
    sample.total = timer.nsecsElapsed() / 1e6;
    sample.cpu = ProcessCpuMs() - cpuStart;
    sample.ok = true;
    // The old tree's payloads and rows went to deleteLater; no event loop
    // runs here to delete them before the engine goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return sample;
}

// The peer's page stays unloaded until pageActive is set, so the empty window can be up before
// timing. The outer DelegateModel starts at the model's first row, the Root item, and the inner
// one at each device below it. A device takes 22 + 16 x 20 = 342 px; at the top of the list the
// 776 px view and the 800 px buffer cover 1,576 px, so about five devices are created out of 500.
const char* kPeerPage = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import QtQml.Models 2.15
Window {
    width: 1280; height: 800; visible: true; color: "#1f2126"
    property bool pageActive: false
    function stateColor(status) { return status === 1 ? "#4caf50" : (status === 2 ? "#e53935" : "#7a7f87") }
    Loader { anchors.fill: parent; active: pageActive; sourceComponent: page }
    Component { id: page
    ListView {
        id: list; objectName: "peerList"
        anchors.fill: parent; anchors.margins: 12; clip: true; cacheBuffer: 800
        model: DelegateModel {
            id: devices; model: peerModel; rootIndex: peerModel.index(0, 0)
            delegate: Column {
                width: list.width
                Rectangle {
                    width: list.width; height: 22; color: "transparent"
                    Row {
                        spacing: 6; anchors.verticalCenter: parent.verticalCenter
                        Rectangle { width: 10; height: 10; radius: 5; color: stateColor(model.status) }
                        Text { objectName: "deviceRow_" + model.uuid; text: model.display; color: "white"
                               font.pixelSize: 14; font.bold: true }
                    }
                    MouseArea { anchors.fill: parent }
                }
                Repeater {
                    model: DelegateModel {
                        model: peerModel; rootIndex: devices.modelIndex(index)
                        delegate: Rectangle {
                            width: list.width; height: 20; color: "transparent"
                            Row {
                                x: 22; spacing: 6; anchors.verticalCenter: parent.verticalCenter
                                Rectangle { width: 8; height: 8; radius: 4; color: stateColor(model.status) }
                                Text { objectName: "channelRow_" + model.uuid; text: model.display
                                       color: "#d0d4da"; font.pixelSize: 13 }
                            }
                            MouseArea { anchors.fill: parent }
                        }
                    }
                }
            }
        }
    }
    }
}
)";

// Gives the roles the names that the QML delegates use. The numbers must match the setData calls
// in Peer, or the delegates find no uuid or status and the named rows never appear.
class PeerModel : public QStandardItemModel
{
public:
    QHash<int, QByteArray> roleNames() const override
    {
        return {{Qt::DisplayRole, "display"}, {Qt::UserRole + 1, "uuid"}, {Qt::UserRole + 2, "status"}};
    }
};

// The peer: a QStandardItemModel filled from the same cache records, shown
// by the same tree layout.
Sample Peer()
{
    Sample sample;
    // Declared before the engine and the window so that it is destroyed after them; a context
    // property does not take ownership.
    PeerModel model;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("peerModel"), &model);
    QQmlComponent component(&engine);
    component.setData(kPeerPage, QUrl(QStringLiteral("qrc:/peer.qml")));
    // An object made by create() belongs to the caller. Being declared last, the window goes
    // before the component and the engine it needs.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return sample;
    }
    // The window is up before the clock starts, as the set-up window is.
    if (!WaitFor([&] { return window->isExposed(); }) || !NextFrame(window.get()))
        return sample;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = ProcessCpuMs();
    // The model owns the items appended to it. Root has to be in place before the page loads,
    // because the page takes index(0, 0) as its root.
    auto* root = new QStandardItem(QStringLiteral("Root"));
    model.appendRow(root);
    QCoreServiceDatabase* db = QCoreServiceManager::Instance()->DB();
    for (const std::string& id : db->GetDeviceIDs()) {
        Device device;
        DeviceStatus status;
        if (!db->FindDevice(id, device))
            continue;
        db->FindDeviceStatus(id, status);
        auto* deviceItem = new QStandardItem(QString::fromStdString(device.name + " (" + device.connectionInfo.host + ")"));
        deviceItem->setData(QString::fromStdString(id), Qt::UserRole + 1);
        // 1 is green and 2 is red in the page's stateColor.
        deviceItem->setData(status.status == 4 || status.status == 5 ? 1 : 2, Qt::UserRole + 2);
        for (const auto& [channelId, channel] : device.channels) {
            auto* channelItem = new QStandardItem(QString::fromStdString(channel.name));
            // Gives dev-0_1 for the first device's channel 1, which the delegate turns into the
            // channelRow_dev-0_1 that the wait below looks for.
            channelItem->setData(QString::fromStdString(id + "_" + channelId), Qt::UserRole + 1);
            const auto found = status.channelStatuses.find(channelId);
            // A channel without a status record counts as 0 and so is drawn red.
            const int value = found == status.channelStatuses.end() ? 0 : found->second.status;
            channelItem->setData(value == 2 || value == 4 ? 1 : 2, Qt::UserRole + 2);
            deviceItem->appendRow(channelItem);
        }
        // The device joins the model with its channels already attached, so the model announces
        // one inserted row per device instead of 17.
        root->appendRow(deviceItem);
    }
    // Covers reading the cache, building the strings and filling the model, all before any row
    // exists in QML.
    sample.model = timer.nsecsElapsed() / 1e6;
    // Loads the page only now, so the list is created over a complete model and does not have to
    // follow 500 insertions.
    window->setProperty("pageActive", true);
    if (!WaitFor([&] {
            return TreeFilled(window.get(), QStringLiteral("peerList"), QStringLiteral("deviceRow_dev-0"),
                              QStringLiteral("channelRow_dev-0_1"));
        })
        || !NextFrame(window.get()))
        return sample;
    sample.total = timer.nsecsElapsed() / 1e6;
    sample.cpu = ProcessCpuMs() - cpuStart;
    sample.ok = true;
    return sample;
}

double Print(const char* name, std::vector<Sample> samples)
{
    // Picks one field out of every sample, sorts the values, returns the middle one and passes
    // back the lowest and highest. It needs at least one sample; main calls it with three, so
    // index 1 is the true median.
    auto median = [&samples](double Sample::*field, double& low, double& high) {
        std::vector<double> values;
        for (const Sample& s : samples)
            values.push_back(s.*field);
        std::sort(values.begin(), values.end());
        low = values.front();
        high = values.back();
        return values[values.size() / 2];
    };
    double low = 0, high = 0, modelLow = 0, modelHigh = 0;
    const double total = median(&Sample::total, low, high);
    double cpuLow = 0, cpuHigh = 0;
    const double cpu = median(&Sample::cpu, cpuLow, cpuHigh);
    const double model = median(&Sample::model, modelLow, modelHigh);
    // total - model is the difference of two medians, which may come from different rounds, so it
    // need not equal the rest of any single round.
    std::printf("%-22s total %7.1f ms (%.1f-%.1f)   model %7.1f ms   QML and first frame %7.1f ms   "
                "process CPU %7.1f ms (%.1f-%.1f)\n",
                name, total, low, high, model, total - model, cpu, cpuLow, cpuHigh);
    return total;
}

// Both results end with a line break, so the caller's format has none.
QString ReadLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QStringLiteral("unknown\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QGuiApplication is built, which is when the platform plugin is chosen.
    // A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The scene graph backend must be chosen before the first window is created.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nqml.debug=false"));
    // The cache is filled once, outside the timing, before either side reads it.
    QCoreServiceManager::Instance()->DB()->UpdateByEvent(Scenario());
    // The QML types must be registered before an engine loads a page that imports them.
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupMenuTypes();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterSetupDeviceTypes();

    std::vector<Sample> ours, peer;
    for (int round = 0; round < 3; ++round) {
        // The order is ours, peer; peer, ours; ours, peer.
        const bool peerFirst = round % 2 == 1;
        if (peerFirst)
            peer.push_back(Peer());
        ours.push_back(Ours());
        if (!peerFirst)
            peer.push_back(Peer());
        // Each round adds one sample to both lists, so back() is this round's. One failed side
        // ends the run with code 1, and no median is taken from fewer than three rounds.
        if (!ours.back().ok || !peer.back().ok) {
            std::printf("round %d: %s did not show the filled tree; no figures\n", round,
                        ours.back().ok ? "the QStandardItemModel page" : "the device page");
            return 1;
        }
    }
    std::printf("device page, %d devices x %d channels, offscreen software scene, wall time and the process's CPU time, median of 3 (spread)\n",
                kDevices, kChannels);
    std::printf("machine load (1 min): %s", qPrintable(ReadLoad()));
    const double oursTotal = Print("ours (device page)", ours);
    const double peerTotal = Print("QStandardItemModel", peer);
    // The lower bound keeps the division defined if the peer's total were zero.
    std::printf("ratio %.2f (ours includes the page's panels; the peer is the tree alone)\n",
                oursTotal / std::max(1e-9, peerTotal));
    return 0;
}
