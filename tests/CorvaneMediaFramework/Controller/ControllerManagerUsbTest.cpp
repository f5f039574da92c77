#include "Controller/ControllerManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <libusb.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The manager's real libusb calls against a mocked usbfs: each scenario runs
// in a child of this program under umockdev-run, with a hand-written device
// description and a script of the interrupt transfers' replies
// (tests/data/Controller). The child's own assertions decide; the parent
// checks that it passed.

// umockdev grants every claim of an interface. A keyboard that another
// program already holds is shown by answering the claim as usbfs then does
// (busy), in the child of that one scenario; every other call, and every
// other scenario, reaches libusb.
constexpr const char* kClaimBusyVariable = "CORVANE_CONTROLLER_CLAIM_BUSY";

extern "C" int libusb_claim_interface(libusb_device_handle* handle, int interfaceNumber)
{
    using Claim = int (*)(libusb_device_handle*, int);
    static const Claim real = reinterpret_cast<Claim>(dlsym(RTLD_NEXT, "libusb_claim_interface"));
    if (qEnvironmentVariableIsSet(kClaimBusyVariable))
        return LIBUSB_ERROR_BUSY;
    return real ? real(handle, interfaceNumber) : LIBUSB_ERROR_NOT_SUPPORTED;
}

namespace Corvane::Media {
namespace {

constexpr const char* kScenarioVariable = "CORVANE_CONTROLLER_SCENARIO";
constexpr const char* kDevNode = "/dev/bus/usb/001/005";
constexpr const char* kSecondDevNode = "/dev/bus/usb/001/006";

bool InScenario() { return qEnvironmentVariableIsSet(kScenarioVariable); }

#define SCENARIO_ONLY()                                                                                               \
    if (!InScenario())                                                                                                 \
    GTEST_SKIP() << "runs only under umockdev-run, started by ControllerManagerUsb"

// The manager's log lines, kept for the scenario that reads them.
std::mutex gLogMutex;
std::vector<std::string> gLog;

void KeepLogLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const QByteArray line = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.push_back(line.toStdString());
}

// How many log lines so far hold `text`.
int Logged(const std::string& text)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    int count = 0;
    for (const std::string& line : gLog)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// What the manager emitted, in order, as text; filled on the polling thread.
class Recorder
{
public:
    explicit Recorder(ControllerManager& manager)
    {
        qInstallMessageHandler(KeepLogLine);
        QObject::connect(&manager, &ControllerManager::ptzChanged, [this](auto mode, int pan, int tilt, int zoom) {
            add("ptz " + std::to_string(int(mode)) + " " + std::to_string(pan) + " " + std::to_string(tilt) + " " +
                std::to_string(zoom));
        });
        QObject::connect(&manager, &ControllerManager::buttonChanged, [this](auto mode, auto action) {
            add("button " + std::to_string(int(mode)) + " " + std::to_string(int(action)));
        });
        QObject::connect(&manager, &ControllerManager::controllerConnectStatusChanged, [this] {
            // The descriptors this process holds at the same point of every
            // attempt: an attempt that leaves anything open makes it grow.
            const int fds = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fdsAtConnect.push_back(fds);
            m_events.push_back("connected");
        });
    }

    std::vector<std::string> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<int> fdsAtConnect() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fdsAtConnect;
    }
    int connects() const { return int(fdsAtConnect().size()); }
    ~Recorder() { qInstallMessageHandler(nullptr); }

private:
    void add(std::string event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(event));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<int> m_fdsAtConnect;
};

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

ControllerManager::Timing FastTiming()
{
    ControllerManager::Timing timing;
    timing.pollInterval = std::chrono::milliseconds(50);
    timing.readTimeout = std::chrono::milliseconds(100);
    return timing;
}

// --- the scenarios, each in its own child under umockdev-run ----------------

// kpd4100.umockdev with kpd4100-reports.ioctl: five reports of 15 copies
// each, then the keyboard is pulled out; the script starts again for each
// new opening, as a keyboard plugged back in.
TEST(ControllerUsbScenario, ReadsEveryFifteenthReportAndComesBackAfterUnplug)
{
    SCENARIO_ONLY();
    auto manager = std::make_unique<ControllerManager>(FastTiming());
    Recorder recorder(*manager);
    manager->setUseController(true);
    ASSERT_TRUE(WaitUntil([&] { return recorder.connects() >= 3; }, std::chrono::seconds(20)));

    const auto started = std::chrono::steady_clock::now();
    manager.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

    const std::vector<std::string> attempt = {
        "connected",
        "ptz 0 50 0 0",  // pan 1023
        "ptz 0 0 0 0",   // the stop after the movement
        "button 0 13",   // MoveLayoutTab1
        "button 0 21",   // MoveLeftWindow
        "button 0 1",    // SetPtzMode
    };
    const std::vector<std::string> events = recorder.events();
    ASSERT_GE(events.size(), 2 * attempt.size());
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + long(attempt.size())), attempt);
    EXPECT_EQ(std::vector<std::string>(events.begin() + long(attempt.size()), events.begin() + long(2 * attempt.size())),
              attempt);
    // Interface, handle and library released after every attempt.
    const std::vector<int> fds = recorder.fdsAtConnect();
    EXPECT_EQ(fds[1], fds[2]);
}

// The same keyboard and script: the flag decides whether the bus is touched,
// and clearing it ends an open read loop.
TEST(ControllerUsbScenario, UseControllerFlagStartsAndEndsReading)
{
    SCENARIO_ONLY();
    ControllerManager manager(FastTiming());
    Recorder recorder(manager);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(recorder.connects(), 0);

    manager.setUseController(true);
    ASSERT_TRUE(WaitUntil([&] { return recorder.connects() >= 1; }, std::chrono::seconds(10)));
    manager.setUseController(false);
    const int connects = recorder.connects();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const size_t events = recorder.events().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(recorder.connects(), connects);
    EXPECT_EQ(recorder.events().size(), events);
}

// other-device.umockdev: a device of another vendor and product.
TEST(ControllerUsbScenario, OtherDeviceIsNotOpened)
{
    SCENARIO_ONLY();
    ControllerManager manager(FastTiming());
    Recorder recorder(manager);
    manager.setUseController(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(recorder.connects(), 0);
}

// maker-keyboard.umockdev (vendor 0x1234, product 0x2001) with the reports
// script: served only once its vendor id is configured.
TEST(ControllerUsbScenario, MakerKeyboardNeedsItsVendorId)
{
    SCENARIO_ONLY();
    ControllerManager manager(FastTiming());
    Recorder recorder(manager);
    manager.setUseController(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(recorder.connects(), 0);
    manager.setMakerVendorId(0x1234);
    ASSERT_TRUE(WaitUntil([&] { return recorder.events().size() >= 3; }, std::chrono::seconds(10)));
    const std::vector<std::string> events = recorder.events();
    EXPECT_EQ(events[0], "connected");
    EXPECT_EQ(events[1], "ptz 0 50 0 0");
    EXPECT_EQ(events[2], "ptz 0 0 0 0");
}

// kpd4100.umockdev and kpd4100-second.umockdev (two keyboards of one model,
// devices 5 and 6) with a script each: both are read in one attempt, one
// after the other, each announced before its reports.
TEST(ControllerUsbScenario, TwoKeyboardsOfOneModelAreBothRead)
{
    SCENARIO_ONLY();
    ControllerManager manager(FastTiming());
    Recorder recorder(manager);
    manager.setUseController(true);
    const std::vector<std::string> first = {"connected", "ptz 0 50 0 0", "ptz 0 0 0 0", "button 0 13",
                                            "button 0 21", "button 0 1"};
    const std::vector<std::string> second = {"connected", "ptz 0 -50 0 0", "ptz 0 0 0 0"};
    ASSERT_TRUE(WaitUntil([&] { return recorder.events().size() >= first.size() + second.size(); },
                          std::chrono::seconds(20)));
    manager.setUseController(false);
    const std::vector<std::string> events = recorder.events();
    // The list's order is the bus's; each keyboard's reports come whole,
    // after its own announcement.
    const bool firstIsFirst = events[1] == first[1];
    const std::vector<std::string>& a = firstIsFirst ? first : second;
    const std::vector<std::string>& b = firstIsFirst ? second : first;
    std::vector<std::string> expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + long(expected.size())), expected);
}

// kpd4100-short-reports.ioctl: transfers that delivered 2 and 6 of the 32
// bytes between whole reports. The short ones are dropped and not counted:
// the zeros they did not fill would read as tilt and zoom at their ends.
TEST(ControllerUsbScenario, ShortReportsAreDropped)
{
    SCENARIO_ONLY();
    ControllerManager manager(FastTiming());
    Recorder recorder(manager);
    manager.setUseController(true);
    ASSERT_TRUE(WaitUntil([&] { return recorder.connects() >= 2; }, std::chrono::seconds(20)));
    manager.setUseController(false);
    const std::vector<std::string> attempt = {"connected", "ptz 0 50 0 0", "ptz 0 0 0 0", "button 0 21"};
    const std::vector<std::string> events = recorder.events();
    ASSERT_GE(events.size(), attempt.size());
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + long(attempt.size())), attempt);
    EXPECT_GE(Logged("short report dropped, actual_length= 2"), 1);
}

// kpd4100-no-node.umockdev: the keyboard is listed but its device node is
// missing, so it cannot be opened: never announced, and the log names the
// open's own error and the node, not a stand-in error.
TEST(ControllerUsbScenario, KeyboardThatCannotBeOpenedIsNotAnnounced)
{
    SCENARIO_ONLY();
    ControllerManager manager(FastTiming());
    Recorder recorder(manager);
    manager.setUseController(true);
    ASSERT_TRUE(WaitUntil([&] { return Logged("findDpfpDevice - r =") >= 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(recorder.connects(), 0);
    EXPECT_GE(Logged("findDpfpDevice - r = LIBUSB_ERROR_NO_DEVICE: /dev/bus/usb/001/005 is gone"), 2);
    EXPECT_EQ(Logged("LIBUSB_ERROR_OTHER"), 0);
}

// kpd4100.umockdev with its reports, while another program holds the
// keyboard's interface (the claim is busy): never announced, nothing read,
// the claim's error in the log at each attempt.
TEST(ControllerUsbScenario, KeyboardWhoseInterfaceIsHeldIsNotAnnounced)
{
    SCENARIO_ONLY();
    ControllerManager manager(FastTiming());
    Recorder recorder(manager);
    manager.setUseController(true);
    ASSERT_TRUE(WaitUntil([&] { return Logged("libusb_claim_interface - r =") >= 2; }, std::chrono::seconds(10)));
    EXPECT_TRUE(recorder.events().empty());
    EXPECT_GE(Logged("libusb_claim_interface - r = LIBUSB_ERROR_BUSY: another program or driver holds "
                     "/dev/bus/usb/001/005"),
              2);
}

// --- the parent: one child a scenario -----------------------------------------

struct Scenario
{
    const char* test;
    const char* device;
    const char* ioctl; // empty: the device has no script
    // A second keyboard (device 6) and its script; empty: none.
    const char* secondDevice = "";
    const char* secondIoctl = "";
    const char* variable = ""; // set in the child's environment
};

TEST(ControllerManagerUsb, ScenariosUnderUmockdev)
{
    if (InScenario())
        GTEST_SKIP() << "the parent does not run inside a scenario";
    const QString umockdevRun = QStandardPaths::findExecutable(QStringLiteral("umockdev-run"));
    ASSERT_FALSE(umockdevRun.isEmpty()) << "umockdev-run is missing (scripts/deps.sh --tests installs umockdev)";
    const QString data = QString::fromStdString(CorvaneTest::SourceDir()) + QStringLiteral("/tests/data/Controller/");

    const std::vector<Scenario> scenarios = {
        {"ReadsEveryFifteenthReportAndComesBackAfterUnplug", "kpd4100.umockdev", "kpd4100-reports.ioctl"},
        {"UseControllerFlagStartsAndEndsReading", "kpd4100.umockdev", "kpd4100-reports.ioctl"},
        {"OtherDeviceIsNotOpened", "other-device.umockdev", "kpd4100-reports.ioctl"},
        {"MakerKeyboardNeedsItsVendorId", "maker-keyboard.umockdev", "kpd4100-reports.ioctl"},
        {"TwoKeyboardsOfOneModelAreBothRead", "kpd4100.umockdev", "kpd4100-reports.ioctl", "kpd4100-second.umockdev",
         "kpd4100-second-reports.ioctl"},
        {"ShortReportsAreDropped", "kpd4100.umockdev", "kpd4100-short-reports.ioctl"},
        {"KeyboardThatCannotBeOpenedIsNotAnnounced", "kpd4100-no-node.umockdev", ""},
        {"KeyboardWhoseInterfaceIsHeldIsNotAnnounced", "kpd4100.umockdev", "kpd4100-reports.ioctl", "", "",
         kClaimBusyVariable},
    };
    for (const Scenario& scenario : scenarios) {
        QStringList arguments = {QStringLiteral("--device"), data + QLatin1String(scenario.device)};
        if (*scenario.ioctl)
            arguments << QStringLiteral("--ioctl")
                      << QString::fromLatin1(kDevNode) + QLatin1Char('=') + data + QLatin1String(scenario.ioctl);
        if (*scenario.secondDevice)
            arguments << QStringLiteral("--device") << data + QLatin1String(scenario.secondDevice)
                      << QStringLiteral("--ioctl")
                      << QString::fromLatin1(kSecondDevNode) + QLatin1Char('=') + data +
                             QLatin1String(scenario.secondIoctl);
        arguments << QStringLiteral("--") << QCoreApplication::applicationFilePath()
                  << QStringLiteral("--gtest_filter=ControllerUsbScenario.") + QLatin1String(scenario.test);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kScenarioVariable), QStringLiteral("1"));
        if (*scenario.variable)
            environment.insert(QString::fromLatin1(scenario.variable), QStringLiteral("1"));
        // umockdev's preload library comes before the sanitizer's runtime.
        QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        asan += QString(asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0");
        environment.insert(QStringLiteral("ASAN_OPTIONS"), asan);

        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(umockdevRun, arguments);
        ASSERT_TRUE(child.waitForStarted(10000)) << scenario.test;
        const bool finished = child.waitForFinished(90000);
        if (!finished) {
            child.kill();
            child.waitForFinished(5000);
        }
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_TRUE(finished) << scenario.test << " did not end\n" << output.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << scenario.test << "\n" << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << scenario.test << "\n" << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test")))
            << scenario.test << " did not pass\n" << output.toStdString();
    }
}

TEST(ControllerManager, SupportedKeyboards)
{
    if (InScenario())
        GTEST_SKIP();
    ControllerManager manager(FastTiming());
    struct Case
    {
        int makerVendorId;
        std::uint16_t vendor, product;
        bool supported;
    };
    const std::vector<Case> cases = {
        {0, 0x068E, 0x005B, true},  {0, 0x068E, 0x00CA, true},   {0, 0x068E, 0x2001, false},
        {0, 0x068E, 0x005C, false}, {0, 0x0000, 0x2001, false},  {0, 0x1234, 0x2001, false},
        {0x1234, 0x1234, 0x2001, true}, {0x1234, 0x1234, 0x005B, false}, {0x1234, 0x068E, 0x005B, true},
        {0x10000, 0x0000, 0x2001, false},
    };
    for (const Case& c : cases) {
        manager.setMakerVendorId(c.makerVendorId);
        EXPECT_EQ(manager.findDpfpDevice(c.vendor, c.product), c.supported)
            << std::hex << c.makerVendorId << " " << c.vendor << ":" << c.product;
    }
}

// What the log says when a keyboard cannot be opened or claimed: libusb's
// own error, and what it means for that device node.
TEST(ControllerManager, UsbFailureTextNamesTheCause)
{
    if (InScenario())
        GTEST_SKIP();
    const QString node = QStringLiteral("/dev/bus/usb/001/005");
    struct Case
    {
        int error;
        const char* text;
    };
    const std::vector<Case> cases = {
        {LIBUSB_ERROR_ACCESS, "LIBUSB_ERROR_ACCESS: this user may not open /dev/bus/usb/001/005 (see the README's "
                              "udev rule)"},
        {LIBUSB_ERROR_NO_DEVICE, "LIBUSB_ERROR_NO_DEVICE: /dev/bus/usb/001/005 is gone (the keyboard was pulled out)"},
        {LIBUSB_ERROR_BUSY, "LIBUSB_ERROR_BUSY: another program or driver holds /dev/bus/usb/001/005"},
        {LIBUSB_ERROR_IO, "LIBUSB_ERROR_IO on /dev/bus/usb/001/005"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControllerManager::usbFailureText(c.error, node).toStdString(), c.text);
}

TEST(ControllerManager, ModePropertyReachesTheDecoderAndStopIsQuick)
{
    if (InScenario())
        GTEST_SKIP();
    auto manager = std::make_unique<ControllerManager>();
    EXPECT_EQ(manager->kpd4100ControllerMode(), ControllerModel::ScreenMode);
    EXPECT_TRUE(manager->setProperty("kpd4100ControllerMode", int(ControllerModel::PtzMode)));
    EXPECT_EQ(manager->kpd4100ControllerMode(), ControllerModel::PtzMode);
    EXPECT_TRUE(manager->property("ptz").toBool());
    EXPECT_TRUE(manager->property("button").toBool());
    EXPECT_TRUE(manager->property("controllerConnectStatus").toBool());
    // The poll waits 5 s; a stop does not wait for it.
    const auto started = std::chrono::steady_clock::now();
    manager.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
}

} // namespace
} // namespace Corvane::Media
