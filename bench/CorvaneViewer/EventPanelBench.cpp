// EventPanelBench: the alarm panel (EventListView over "eventListViewModel",
// at most 1000 rows) under 100 events a second for 60 s, one in ten a
// priority alarm, sent through the bridge from a thread of their own as the
// core's callbacks send them; beside it a plain ListView over a
// QStandardItemModel fed alike (the same events through the same bridge,
// rows made from the same cache look-ups and texts, newest first, at most
// 1000, a delegate of the same size with the same icon and texts). Figure:
// the GUI thread's own CPU time (utime + stime of its /proc task) over the
// run, in percent of one core; beside it the whole process's. Before any
// figure both sides must show 1000 rows and the last event's text. Three
// rounds, the sides' order turned each round; median and spread; the load.
// In an Xvfb of its own (a display already named by QT_QPA_PLATFORM is
// used instead) with the scene graph the viewer itself uses: OpenGL (Mesa's
// software OpenGL there) drawn by the threaded render loop, so the GUI
// thread's figure is the models', bindings', delegates' and animations'
// work, the process figure adds the drawing. QT_QUICK_BACKEND=software
// puts the drawing on the GUI thread too.
//
//     taskset -c 11,12 build/bench/bench/bench_EventPanelBench [seconds [ours|peer]]
//
// (one side alone, for a profiler).

#include "FakeCoreService.h"

#include "../CorvaneMediaFramework/BenchRounds.h"

#include <CorvaneStyleRegistration.h>
#include <EventListFilterProxyModel.h>
#include <EventListModel.h>
#include <EventListViewModel.h>
#include <FilterTreeRegistration.h>
#include <MediaController/MediaControllerRegistration.h>
#include <ResourceTreeRegistration.h>
#include <ViewerRegistration.h>

#include <Events/CoreDeviceEvents.h>
#include <Events/CoreServiceEvents.h>
#include <Locale/QLocaleManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>

#include <QAbstractItemModel>
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlError>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSizeF>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace Corvane::Core;

constexpr int kMaxRows = 1000;
constexpr int kRate = 100; // events a second
constexpr int kChannels = 16;
constexpr int kWidth = 340;
constexpr int kHeight = 640;
const char* const kTypes[] = {"MotionDetection", "Tampering", "VideoLoss", "AlarmInput", "ObjectDetection.Person",
                              "AudioDetection", "DefocusDetection", "FogDetection", "ShockDetection"};

// Clock ticks a task of this process has run (user + system), from
// /proc/self/task/<tid>/stat, or the whole process with tid 0; -1 unread.
long long TaskTicks(long tid)
{
    const std::string path = tid ? "/proc/self/task/" + std::to_string(tid) + "/stat" : std::string("/proc/self/stat");
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return -1;
    // The command name may hold spaces; the fields go on after its ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // Field 3 (state) is the first after the name; utime and stime are 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            utime = std::atoll(field.c_str());
        if (index == 15)
            stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

// An Xvfb on a display of its choosing, stopped on destruction.
class OwnXvfb
{
public:
    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        close(fds[1]);
        std::string display;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            display.push_back(c);
        close(fds[0]);
        if (display.empty())
            return false;
        setenv("DISPLAY", (":" + display).c_str(), 1);
        return true;
    }
    ~OwnXvfb()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

// Events as the core's callback thread hands them to the bridge: one every
// 1/kRate s for `seconds`, every tenth a priority alarm, then `done` on the
// GUI thread.
class Feeder
{
public:
    static QString LastText(int events) { return QStringLiteral("Rule %1").arg(events - 1); }

    Feeder(QCoreServiceManager& bridge, int seconds)
        : m_bridge(bridge)
        , m_events(seconds * kRate)
    {
    }
    int Events() const { return m_events; }
    void Run(QObject* context, std::function<void()> done)
    {
        m_thread = std::thread([this, context, done] {
            using Clock = std::chrono::steady_clock;
            const auto start = Clock::now();
            for (int i = 0; i < m_events; ++i) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000LL * i / kRate));
                m_bridge.onCoreServiceEvent(Make(i));
            }
            QMetaObject::invokeMethod(context, done, Qt::QueuedConnection);
        });
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Event i; the last one sent is a priority alarm (the event count is a
    // multiple of ten) named LastText.
    static std::shared_ptr<Corvane::EventBase> Make(int i)
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const std::string channel = std::to_string(i % kChannels + 1);
        if (i % 10 == 9) {
            auto alarm = std::make_shared<PriorityAlarmEvent>();
            alarm->ruleName = "Rule " + std::to_string(i);
            alarm->deviceID = "dev-1";
            alarm->channelID = channel;
            alarm->utcTimeMsec = now;
            alarm->deviceUtcTimeMsec = now - 500;
            return alarm;
        }
        auto shown = std::make_shared<ShowEventPanelEvent>();
        shown->eventLog.type = kTypes[i % (sizeof kTypes / sizeof *kTypes)];
        shown->eventLog.deviceID = "dev-1";
        shown->eventLog.channelID = channel;
        shown->eventLog.serviceUtcTimeMsec = now;
        shown->eventLog.deviceUtcTimeMsec = now - 500;
        return shown;
    }

private:
    QCoreServiceManager& m_bridge;
    const int m_events;
    std::thread m_thread;
};

// The peer's rows: what the panel's view model makes of the same events
// (channel name from the cache, local time text, translated type or rule
// name), inserted newest first into standard items, the oldest dropped.
class PeerFeed : public QObject
{
public:
    PeerFeed(QCoreServiceManager& bridge, QStandardItemModel& model)
        : m_bridge(bridge)
        , m_model(model)
    {
    }
    void Take(const QCoreServiceEventPtr& event)
    {
        if (!event || !event->eventData)
            return;
        std::string deviceId, channelId;
        QString type, name;
        qlonglong utc = 0, device = 0;
        bool priority = false;
        if (const auto shown = std::dynamic_pointer_cast<ShowEventPanelEvent>(event->eventData)) {
            deviceId = shown->eventLog.deviceID;
            channelId = shown->eventLog.channelID;
            type = QString::fromStdString(shown->eventLog.type);
            const QByteArray key = type.toUtf8();
            name = QCoreApplication::translate("CorvaneLinguist", key.constData());
            utc = shown->eventLog.serviceUtcTimeMsec;
            device = shown->eventLog.deviceUtcTimeMsec;
        } else if (const auto alarm = std::dynamic_pointer_cast<PriorityAlarmEvent>(event->eventData)) {
            deviceId = alarm->deviceID;
            channelId = alarm->channelID;
            type = name = QString::fromStdString(alarm->ruleName);
            utc = alarm->utcTimeMsec;
            device = alarm->deviceUtcTimeMsec;
            priority = true;
        } else {
            return;
        }
        DeviceChannel channel;
        if (!m_bridge.DB()->FindChannel(deviceId, channelId, channel))
            return;
        auto* row = new QStandardItem;
        row->setData(QString::fromStdString(deviceId + "_" + channelId), EventListModel::SourceIdRole);
        row->setData(QString::fromStdString(channel.name), EventListModel::SourceNameRole);
        row->setData(type, EventListModel::AlarmTypeRole);
        row->setData(name, EventListModel::AlarmNameRole);
        row->setData(Corvane::QLocaleManager::getInstance()->getDateTime(QDateTime::fromMSecsSinceEpoch(utc)),
                     EventListModel::OccurrenceTimeRole);
        row->setData(utc, EventListModel::UtcTimeRole);
        row->setData(device, EventListModel::DeviceTimeRole);
        row->setData(priority, EventListModel::IsPriorityAlarmRole);
        row->setData(false, EventListModel::PlayedRole);
        if (m_model.rowCount() >= kMaxRows)
            m_model.removeRow(m_model.rowCount() - 1);
        m_model.insertRow(0, row);
    }

private:
    QCoreServiceManager& m_bridge;
    QStandardItemModel& m_model;
};

// The peer's list: the panel's row size, icon and three texts, no filter
// bar, no transitions.
const char* const kPeerQml = R"(
import QtQuick 2.15
import "EventIcons.js" as EventIcons
Rectangle {
    color: "#1e2024"
    ListView {
        id: peerList
        objectName: "eventList"
        anchors.fill: parent
        anchors.topMargin: 48
        clip: true
        spacing: 1
        model: peerModel
        delegate: Rectangle {
            width: peerList.width
            height: 44
            color: model.isPriorityAlarm ? "#4a2326" : "#262a30"
            Image {
                id: icon
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 20; height: 20
                sourceSize: Qt.size(20, 20)
                source: EventIcons.iconFor(model.alarmType, model.isPriorityAlarm)
            }
            Column {
                anchors { left: icon.right; leftMargin: 8; right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                Text { width: parent.width; text: model.sourceName; color: "white"; elide: Text.ElideRight; textFormat: Text.PlainText }
                Row {
                    width: parent.width
                    spacing: 8
                    Text { id: alarmText; width: Math.min(implicitWidth, parent.width * 0.6); text: model.alarmName
                           color: "#c8ccd2"; elide: Text.ElideRight; textFormat: Text.PlainText }
                    Text { width: parent.width - alarmText.width - parent.spacing; text: model.occurrenceTime
                           color: "#8d939c"; elide: Text.ElideRight; textFormat: Text.PlainText }
                }
            }
        }
    }
})";

QQuickItem* FindItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = FindItem(child, name))
            return found;
    return nullptr;
}

bool ModelHasText(const QAbstractItemModel* model, const QString& text)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data(EventListModel::AlarmNameRole).toString() == text)
            return true;
    return false;
}

// The event loop for `ms`, idle between events.
void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Side
{
    const char* name;
    QQuickView* view;
    std::function<void()> reset;
    std::function<void(bool)> listen;
    std::function<int()> modelRows;
    const QAbstractItemModel* model;
    std::vector<double> gui, process, frames;
};

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 60;
    const std::string only = argc > 2 ? argv[2] : "";
    OwnXvfb xvfb;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (!xvfb.Start()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("public", home.path().toUtf8());
    const long guiTid = static_cast<long>(syscall(SYS_gettid));
    const long clockTicks = sysconf(_SC_CLK_TCK);

    Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
    Corvane::Viewer::registerViewerTypes();
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterFilterTreeTypes();
    registerResourceTreeTypes();
    Corvane::Media::RegisterMediaControllerTypes();

    auto core = std::make_shared<BridgeTest::FakeCoreService>();
    QCoreServiceManager bridge(core);
    bridge.DB()->SetLoginUserID("alice");
    auto added = std::make_shared<AddDeviceEvent>();
    added->device.deviceID = "dev-1";
    added->device.name = "Warehouse NVR";
    for (int c = 1; c <= kChannels; ++c) {
        DeviceChannel channel;
        channel.deviceID = "dev-1";
        channel.channelID = std::to_string(c);
        channel.name = "Camera " + std::to_string(c);
        channel.highWidth = 1920;
        channel.highHeight = 1080;
        added->device.channels[channel.channelID] = channel;
    }
    added->deviceStatus.deviceID = "dev-1";
    bridge.onCoreServiceEvent(added);
    Spin(50);

    // Ours.
    EventListViewModel panel(&bridge, nullptr);
    panel.eventListModel()->setMaxEventCount(kMaxRows);
    QQuickView ourView;
    ourView.engine()->addImportPath(QStringLiteral("qrc:/"));
    ourView.rootContext()->setContextProperty(QStringLiteral("eventListViewModel"), &panel);
    ourView.setResizeMode(QQuickView::SizeRootObjectToView);
    ourView.resize(kWidth, kHeight);
    ourView.setSource(QUrl(QStringLiteral("qrc:/View/EventPanel/EventListView.qml")));
    // The peer.
    QStandardItemModel peerModel;
    peerModel.setItemRoleNames(panel.eventListModel()->roleNames());
    PeerFeed peerFeed(bridge, peerModel);
    QQuickView peerView;
    peerView.rootContext()->setContextProperty(QStringLiteral("peerModel"), &peerModel);
    peerView.setResizeMode(QQuickView::SizeRootObjectToView);
    peerView.resize(kWidth, kHeight);
    QQmlComponent peerComponent(peerView.engine());
    peerComponent.setData(kPeerQml, QUrl(QStringLiteral("qrc:/View/EventPanel/EventPanelBenchPeer.qml")));
    auto* peerRoot = qobject_cast<QQuickItem*>(peerComponent.create(peerView.rootContext()));
    if (ourView.status() != QQuickView::Ready || !peerRoot) {
        std::fprintf(stderr, "a view did not load: %s\n", qPrintable(peerComponent.errorString()));
        for (const QQmlError& error : ourView.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    peerRoot->setParentItem(peerView.contentItem());
    peerRoot->setSize(QSizeF(kWidth, kHeight));
    QQuickItem* ourList = FindItem(ourView.rootObject(), QStringLiteral("eventList"));
    QQuickItem* peerList = FindItem(peerRoot, QStringLiteral("eventList"));
    if (!ourList || !peerList) {
        std::fprintf(stderr, "a list is missing\n");
        return 1;
    }
    // Each side hears the bridge only while it runs.
    QObject::disconnect(&bridge, &QCoreServiceManager::coreServiceEventTriggered, &panel,
                        &EventListViewModel::coreServiceEventTriggered);
    QMetaObject::Connection peerConnection;

    std::vector<Side> sides{
        {"EventListView (ours)", &ourView, [&] { panel.clear(); },
         [&](bool on) {
             if (on)
                 QObject::connect(&bridge, &QCoreServiceManager::coreServiceEventTriggered, &panel,
                                  &EventListViewModel::coreServiceEventTriggered, Qt::QueuedConnection);
             else
                 QObject::disconnect(&bridge, &QCoreServiceManager::coreServiceEventTriggered, &panel,
                                     &EventListViewModel::coreServiceEventTriggered);
         },
         [&] { return ourList->property("count").toInt(); }, panel.eventListFilterProxyModel(), {}, {}, {}},
        {"ListView + QStandardItemModel", &peerView, [&] { peerModel.removeRows(0, peerModel.rowCount()); },
         [&](bool on) {
             if (on)
                 peerConnection = QObject::connect(&bridge, &QCoreServiceManager::coreServiceEventTriggered, &peerFeed,
                                                   [&](QCoreServiceEventPtr event) { peerFeed.Take(event); },
                                                   Qt::QueuedConnection);
             else
                 QObject::disconnect(peerConnection);
         },
         [&] { return peerList->property("count").toInt(); }, &peerModel, {}, {}, {}},
    };

    int failures = 0;
    for (int round = 0; round < 3; ++round) {
        for (int index : BenchRounds::Rotation(static_cast<int>(sides.size()), round)) {
            Side& side = sides[index];
            if (!only.empty() && (only == "ours") != (index == 0))
                continue;
            side.reset();
            for (Side& other : sides)
                if (&other != &side)
                    other.view->hide();
            side.view->show();
            Spin(1000);
            side.listen(true);
            Feeder feeder(bridge, seconds);
            QEventLoop loop;
            QElapsedTimer wall;
            wall.start();
            const long long gui = TaskTicks(guiTid);
            const long long process = TaskTicks(0);
            int frames = 0;
            const auto counting =
                QObject::connect(side.view, &QQuickWindow::frameSwapped, side.view, [&frames] { ++frames; });
            feeder.Run(&loop, [&loop] { loop.quit(); });
            loop.exec();
            feeder.Join();
            // The last events' rows and their frames.
            Spin(200);
            const double wallS = wall.nsecsElapsed() / 1e9;
            const double guiS = double(TaskTicks(guiTid) - gui) / clockTicks;
            const double processS = double(TaskTicks(0) - process) / clockTicks;
            side.listen(false);
            QObject::disconnect(counting);
            const int shown = side.modelRows();
            const bool last = ModelHasText(side.model, Feeder::LastText(feeder.Events()));
            if (shown != kMaxRows || side.model->rowCount() != kMaxRows || !last) {
                std::printf("%s round %d: %d rows shown, %d in the model, last event %s: no figure\n", side.name,
                            round + 1, shown, side.model->rowCount(), last ? "there" : "missing");
                ++failures;
                continue;
            }
            side.gui.push_back(100.0 * guiS / wallS);
            side.process.push_back(100.0 * processS / wallS);
            side.frames.push_back(frames / wallS);
            std::printf("  round %d %-30s GUI thread %.1f %%  process %.1f %%  %.0f frames/s  (%.1f s)\n", round + 1,
                        side.name, side.gui.back(), side.process.back(), side.frames.back(), wallS);
            std::fflush(stdout);
        }
    }
    std::printf("EventPanelBench: %d events/s (1 in 10 priority) for %d s, at most %d rows, %dx%d, %s, "
                "CPU in %% of one core, load %s\n",
                kRate, seconds, kMaxRows, kWidth, kHeight,
                qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ? "default (OpenGL) scene" : "software scene",
                BenchRounds::LoadAverage().c_str());
    for (const Side& side : sides)
        std::printf("  %-30s GUI thread %s  process %s  frames/s %s\n", side.name,
                    BenchRounds::Text(BenchRounds::SpreadOf(side.gui), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(side.process), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(side.frames), "%.0f").c_str());
    std::printf("  aim: ours <= 10 %% (GUI thread)\n");
    core->Drain();
    QCoreApplication::processEvents();
    return failures ? 1 : 0;
}
