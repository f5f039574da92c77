// Event rules under load, the way the viewer runs them: the real core behind
// the Qt bridge (the bridge's object cache as the mailer's data source, as in
// the program), 20 emulated devices of 5 channels each (one emulator process
// per device: the emulator serves one device) and one rule per channel:
// motion on the channel switches an alarm output of the next device on
// (latched; each rule an output of its own, the emulators serving five) and
// mails the operator. The outputs are pulses: the device reports each one
// off again 400 ms after a switch reached it, so every start needs a switch
// of its own (the client sends only switches that change what it knows of
// an output). The mail server is aiosmtpd over implicit TLS with a test CA
// the program is told to trust.
//
// Load: 100 motion starts a second in all (each channel once a second, a
// start every 10 ms, the channel's end 500 ms later) for --seconds (60 by
// default), raised through the emulators' raise files. Measured on the
// emulators' monotonic clock: from the part's send (the source emulator's
// journal) to the io.cgi switch's arrival (the target's journal), p50/p95/
// max, aim p95 <= 100 ms; from the first motion sent to the first mail the
// server accepted (its own record), aim <= 1 s (later mails follow the
// delivery interval).
//
// Peer, in the same run on the same emulators: rule_action_peer.py beside
// this file, Python's standard library only, reading the same event streams
// and sending the same Digest io.cgi request for each motion start over a
// kept-alive connection per target device; its first motion start mails
// the operator with `curl --ssl-reqd` through the same server.
//
// The sides run one after the other, each from its own start (the core
// restarted on its data folder connects its stored devices and is logged
// in; the peer opens its streams), timed from the first raised event. The
// order turns each round (--rounds, default 3). A side's round counts only
// when every raised start reached the journal and each one was matched by
// exactly one switch of its target output; otherwise the round says why and
// no ratio is given. CPU time: ours the process's (getrusage) less the
// raising thread's, the peer's from /proc (its threads and its curl).
//
// Run: taskset -c 6,7 bench_RuleActionBench [--seconds N] [--rounds N]
// [--keep-journals DIR] (each phase's emulator journals copied there).

#include "../CorvaneMediaFramework/BenchRounds.h"
#include "../../tests/CorvaneCommonLibrary/Smtp/SmtpPeer.h"

#include <CoreService.h>
#include <Crypto/PasswordDigest.h>
#include <EmailManager.h>
#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Requests/ServiceAccountRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Requests/ServiceEventRequests.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <Settings/QLocalSettings.h>
#include <TestSupport.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDevices = 20;
constexpr int kChannels = 5;
constexpr int kOutputs = kChannels; // one per rule: no output serves two
constexpr int kRate = 100; // motion starts a second, in all
constexpr const char* kAdminID = "3f6a2c1d-7e4b-4a9f-8c2d-5b1e0f9a7d36";
constexpr const char* kDeviceUser = "admin";
constexpr const char* kDevicePassword = "bench-pass1";
constexpr const char* kMailUser = "rules@example.test";
constexpr const char* kMailPassword = "Smtp#Bench42";
constexpr const char* kOperatorMail = "operator@example.test";
constexpr int kMailInterval = 5; // seconds between two of the core's mails

double MonotonicMs()
{
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

std::string AdminDigest()
{
    return PasswordDigest(kAdminID, "admin-pw");
}

// The rule of a channel: the same-numbered output of the next device.
int TargetDevice(int device) { return (device + 1) % kDevices; }
int TargetOutput(int channel) { return channel + 1; }

// The channel raised at tick k (every 10 ms): the devices in turn, each
// channel number for a fifth of a second.
std::pair<int, int> RaisedChannel(long tick)
{
    const int i = static_cast<int>(tick % (kDevices * kChannels));
    return {i % kDevices, i / kDevices};
}

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// utime + stime + cutime + cstime of a process.
double ProcessCpuSeconds(int pid)
{
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::vector<std::string> f;
    for (std::string field; fields >> field;)
        f.push_back(field);
    if (f.size() < 15)
        return 0;
    // After the name: state is field 3, utime field 14 ... cstime field 17.
    double ticks = 0;
    for (int field = 14; field <= 17; ++field)
        ticks += std::stod(f[field - 3]);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string LoadAverage()
{
    std::string text = ReadFile("/proc/loadavg");
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::vector<QJsonObject> JournalFrom(const std::string& path, std::size_t from)
{
    std::vector<QJsonObject> entries;
    std::ifstream in(path);
    std::size_t index = 0;
    for (std::string line; std::getline(in, line); ++index)
        if (index >= from && !line.empty())
            entries.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    return entries;
}

std::size_t LineCount(const std::string& path)
{
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

bool WaitPumping(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[at];
}

struct Emulator
{
    int port = 0;
    std::string journal;
    std::string raiseFile;
    std::unique_ptr<ChildProcess> process;
};

struct PhaseResult
{
    bool valid = false;
    std::string why;
    long raised = 0;
    long sent = 0;
    long matched = 0;
    double p50 = 0, p95 = 0, max = 0, min = 0;
    double firstMailMs = -1;
    double cpuSeconds = 0;
};

class Bench
{
public:
    Bench(int seconds, int rounds, std::string keep)
        : m_seconds(seconds)
        , m_rounds(rounds)
        , m_keep(std::move(keep))
    {
    }

    int run();

private:
    bool startPeers();
    bool startEmulator(int index);
    bool prepareCore();
    bool startCore(bool firstRun);
    void stopCore();
    template <class Request>
    bool ask(void (ICoreService::*operation)(const std::shared_ptr<Request>&, const ResponseHandler&),
             const std::shared_ptr<Request>& request, const std::string& what,
             std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool waitForStreams(const std::vector<std::size_t>& from, std::chrono::milliseconds timeout);
    // Raises the load; the raising thread's CPU time goes to `raiserCpu`.
    void raise(double* raiserCpu);
    PhaseResult runOurs();
    PhaseResult runPeer();
    PhaseResult measure(const std::vector<std::size_t>& from, std::size_t mailsBefore);
    std::vector<std::size_t> journalSizes() const;
    // When the mail server accepted its last mail (monotonic ms; 0: none).
    double LastMailMs() const;

    int m_seconds;
    int m_rounds;
    std::string m_keep; // a folder that gets each phase's journals
    int m_phases = 0;
    TempDir m_dir;
    TestCertificates m_certs;
    std::unique_ptr<SmtpPeer> m_smtp;
    std::vector<Emulator> m_emulators;
    std::string m_coreFolder;
    std::shared_ptr<CoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    QObject m_receiver;
    std::string m_error;
};

bool Bench::startEmulator(int index)
{
    Emulator& emulator = m_emulators[index];
    const std::string name = "device" + std::to_string(index);
    const std::string fixture = m_dir.file(name + "-fixture");
    std::filesystem::copy(DataPath("devices/recorder16"), fixture, std::filesystem::copy_options::recursive);
    // A device of its own: the core tells devices apart by MAC address.
    char octet[8];
    std::snprintf(octet, sizeof octet, "%02X", index + 0x10);
    for (const char* file : {"/system.deviceinfo.txt", "/network.interface.txt"}) {
        std::string text = ReadFile(fixture + file);
        for (auto at = text.find("AB:CD:EF"); at != std::string::npos; at = text.find("AB:CD:EF", at + 8))
            text.replace(at, 8, std::string("AB:CD:") + octet);
        WriteFile(fixture + file, text);
    }
    // kChannels channels on, each with the first channel's profiles.
    std::string sources;
    for (int channel = 0; channel < kChannels; ++channel)
        sources += "Channel." + std::to_string(channel) + ".Name=" + name + " camera " + std::to_string(channel + 1)
            + "\nChannel." + std::to_string(channel) + ".State=On\n";
    WriteFile(fixture + "/media.videosource.txt", sources);
    for (const char* file : {"/media.videoprofile.txt", "/media.videoprofilepolicy.txt"}) {
        std::istringstream lines(ReadFile(fixture + file));
        std::string all;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Channel.0.", 0) == 0)
                for (int channel = 0; channel < kChannels; ++channel)
                    all += "Channel." + std::to_string(channel) + "." + line.substr(10) + "\n";
        WriteFile(fixture + file, all);
    }
    // An alarm output per channel.
    std::string outputs;
    for (int output = 1; output <= kOutputs; ++output)
        outputs += "AlarmOutput." + std::to_string(output) + ".Type=Alarmout\nAlarmOutput." + std::to_string(output)
            + ".IdleState=NormallyOpen\n";
    WriteFile(fixture + "/io.alarmoutput.txt", outputs);
    emulator.journal = m_dir.file(name + "-journal.jsonl");
    emulator.raiseFile = m_dir.file(name + "-raise.txt");
    WriteFile(emulator.raiseFile, "");
    emulator.port = FreeTcpPort();
    emulator.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", SourceDir() + "/tests/emulator/emulator.py", "--host",
                                 "127.0.0.1", "--port", std::to_string(emulator.port), "--user", kDeviceUser,
                                 "--password-file", m_dir.file("device-password"), "--device-fixture", fixture,
                                 "--journal", emulator.journal, "--event-raise-file", emulator.raiseFile,
                                 "--event-parts", "1", "--alarm-outputs", std::to_string(kOutputs)},
        m_dir.file(name + ".log"));
    return true;
}

bool Bench::startPeers()
{
    m_certs = TestCertificates::Make(m_dir.path(), "IP:127.0.0.1,DNS:localhost");
    std::filesystem::create_directories(m_dir.file("mails"));
    SmtpPeer::Options mail;
    mail.mode = "tls";
    mail.user = kMailUser;
    mail.password = kMailPassword;
    mail.certificates = &m_certs;
    m_smtp = std::make_unique<SmtpPeer>(m_dir.file("mails"), mail);
    if (!m_smtp->ready()) {
        m_error = "the mail server did not start";
        return false;
    }
    WriteFile(m_dir.file("device-password"), kDevicePassword);
    m_emulators.resize(kDevices);
    for (int i = 0; i < kDevices; ++i)
        startEmulator(i);
    for (int i = 0; i < kDevices; ++i)
        if (!WaitForPort("127.0.0.1", m_emulators[i].port, std::chrono::seconds(30))) {
            m_error = "emulator " + std::to_string(i) + " did not start: " + ReadFile(m_dir.file(
                                                                                   "device" + std::to_string(i) + ".log"));
            return false;
        }
    return true;
}

template <class Request>
bool Bench::ask(void (ICoreService::*operation)(const std::shared_ptr<Request>&, const ResponseHandler&),
                const std::shared_ptr<Request>& request, const std::string& what, std::chrono::milliseconds timeout)
{
    QCoreServiceReplyPtr got;
    m_bridge->RequestToCoreService(operation, &m_receiver, request,
                                   [&](const QCoreServiceReplyPtr& reply) { got = reply; });
    if (!WaitPumping([&] { return !got.isNull(); }, timeout)) {
        m_error = "no answer to " + what;
        return false;
    }
    if (!got->isSuccess()) {
        m_error = what + " failed: " + std::to_string(static_cast<int>(got->errorCode()));
        return false;
    }
    return true;
}

bool Bench::startCore(bool firstRun)
{
    CoreServiceOptions options;
    options.dataFolder = QString::fromStdString(m_coreFolder);
    m_core = std::make_shared<CoreService>(options);
    m_bridge = std::make_unique<QCoreServiceManager>(m_core);
    // As the program does: the mailer reads its settings, recipients and
    // device names from the bridge's cache and trusts the computer's extra
    // authorities (here the test CA).
    if (m_bridge->Settings())
        m_bridge->Settings()->setExtraTrustedCaFile(QString::fromStdString(m_certs.caFile));
    if (EmailManager* email = EmailManager::Instance()) {
        m_bridge->InstallEmailDataSource(*email);
        email->SetCaCertificatesFile(QString::fromStdString(m_certs.caFile));
    }
    m_bridge->Start();
    if (firstRun) {
        auto setup = std::make_shared<SetupServiceRequest>();
        setup->userID = kAdminID;
        setup->password = AdminDigest();
        if (!ask(&ICoreService::SetupService, setup, "the first-run set-up"))
            return false;
    }
    QCoreServiceReplyPtr login;
    m_bridge->Login(QStringLiteral("admin"), QString::fromStdString(AdminDigest()), true, &m_receiver,
                    [&](const QCoreServiceReplyPtr& reply) { login = reply; });
    if (!WaitPumping([&] { return !login.isNull(); }, std::chrono::seconds(30)) || !login->isSuccess()) {
        m_error = "the login failed";
        return false;
    }
    return true;
}

void Bench::stopCore()
{
    if (m_bridge)
        m_bridge->Stop();
    m_bridge.reset();
    m_core.reset();
}

bool Bench::prepareCore()
{
    m_coreFolder = m_dir.file("core");
    std::filesystem::create_directories(m_coreFolder);
    if (!startCore(true))
        return false;
    // The operator's address, the mail account (implicit TLS, AUTH) and an
    // always-on schedule.
    auto user = std::make_shared<SaveUserRequest>();
    user->user = m_bridge->DB()->GetLoginUser();
    user->user.email = kOperatorMail;
    auto email = std::make_shared<SaveEventEmailRequest>();
    email->eventEmail = std::make_shared<EventEmail>();
    email->eventEmail->sender = "viewer@example.test";
    email->eventEmail->serverAddress = "127.0.0.1";
    email->eventEmail->port = std::to_string(m_smtp->port());
    email->eventEmail->authentication = true;
    email->eventEmail->id = kMailUser;
    email->eventEmail->password = kMailPassword;
    email->eventEmail->interval = kMailInterval;
    auto schedule = std::make_shared<SaveEventScheduleRequest>();
    schedule->eventSchedule.scheduleID = "bench-always";
    schedule->eventSchedule.name = "Bench";
    schedule->eventSchedule.schedule = std::string(192, '1');
    if (!ask(&ICoreService::SaveUser, user, "saving the operator") ||
        !ask(&ICoreService::SaveEventEmail, email, "saving the mail account") ||
        !ask(&ICoreService::SaveEventSchedule, schedule, "saving the schedule"))
        return false;
    for (int i = 0; i < kDevices; ++i) {
        auto add = std::make_shared<AddDeviceRequest>();
        add->deviceID = "bench-device-" + std::to_string(i);
        add->connectionInfo.host = "127.0.0.1";
        add->connectionInfo.httpPort = static_cast<std::uint16_t>(m_emulators[i].port);
        add->connectionInfo.user = kDeviceUser;
        add->connectionInfo.password = kDevicePassword;
        if (!ask(&ICoreService::AddDevice, add, "adding device " + std::to_string(i), std::chrono::seconds(60)))
            return false;
    }
    for (int device = 0; device < kDevices; ++device)
        for (int channel = 0; channel < kChannels; ++channel) {
            auto save = std::make_shared<SaveEventRuleRequest>();
            EventRule& rule = save->eventRule;
            rule.eventRuleID = "bench-rule-" + std::to_string(device) + "-" + std::to_string(channel);
            rule.name = "Motion " + std::to_string(device) + "/" + std::to_string(channel + 1);
            rule.isEnabled = true;
            rule.scheduleID = "bench-always";
            EventRuleTrigger trigger;
            trigger.type = "MotionDetection";
            EventRuleItemRecord source;
            source.isDevice = source.isChannel = true;
            source.deviceID = "bench-device-" + std::to_string(device);
            source.channelID = std::to_string(channel + 1);
            trigger.items.insert(source);
            rule.events.push_back(trigger);
            rule.alarmOutputAction.useAction = true;
            rule.alarmOutputAction.intervalSeconds = -1; // latched on: every firing switches
            EventRuleItemRecord output;
            output.isDevice = output.isAlarm = true;
            output.deviceID = "bench-device-" + std::to_string(TargetDevice(device));
            output.alarmID = std::to_string(TargetOutput(channel));
            rule.alarmOutputAction.items.insert(output);
            rule.emailAction.useAction = true;
            EventRuleItemRecord recipient;
            recipient.isDevice = true;
            recipient.deviceID = kAdminID;
            rule.emailAction.items.insert(recipient);
            if (!ask(&ICoreService::SaveEventRule, save, "saving rule " + rule.eventRuleID))
                return false;
        }
    stopCore();
    return true;
}

double Bench::LastMailMs() const
{
    const std::size_t count = m_smtp->CountMails();
    if (count == 0)
        return 0;
    const std::string last = m_dir.file("mails/" + std::to_string(count) + ".json");
    return QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(last))).object().value("arrivalMs").toDouble();
}

std::vector<std::size_t> Bench::journalSizes() const
{
    std::vector<std::size_t> sizes;
    for (const Emulator& emulator : m_emulators)
        sizes.push_back(LineCount(emulator.journal));
    return sizes;
}

bool Bench::waitForStreams(const std::vector<std::size_t>& from, std::chrono::milliseconds timeout)
{
    return WaitPumping(
        [&] {
            for (int i = 0; i < kDevices; ++i) {
                bool open = false;
                for (const QJsonObject& entry : JournalFrom(m_emulators[i].journal, from[i]))
                    open = open
                           || (entry.value("path").toString() == QLatin1String("/vlk-cgi/eventstatus.cgi")
                               && entry.value("status").toInt() == 200);
                if (!open)
                    return false;
            }
            return true;
        },
        timeout);
}

void Bench::raise(double* raiserCpu)
{
    std::vector<FILE*> files;
    for (const Emulator& emulator : m_emulators)
        files.push_back(std::fopen(emulator.raiseFile.c_str(), "a"));
    const long ticks = static_cast<long>(m_seconds) * kRate;
    const auto step = std::chrono::microseconds(1000000 / kRate);
    // A channel's motion ends half a second after it started. The target
    // device's output is a pulse: 400 ms after a switch reached it, the
    // device reports it off again in its stream (the client keeps each
    // output's last state and sends only switches that change it, so an
    // output left on would swallow the next start's switch). The switches
    // are read off the target's journal as they arrive.
    const long endLag = kRate / 2;
    const double pulseMs = 400;
    std::vector<std::ifstream> journals;
    std::vector<std::string> partial(kDevices);
    for (const Emulator& emulator : m_emulators) {
        journals.emplace_back(emulator.journal, std::ios::binary);
        journals.back().seekg(0, std::ios::end);
    }
    // (due on the monotonic clock in ms, device, output), soonest first.
    std::vector<std::tuple<double, int, std::string>> resets;
    const auto start = Clock::now();
    auto write = [&](int device, const std::string& line) {
        std::fputs((line + "\n").c_str(), files[device]);
        std::fflush(files[device]);
    };
    auto pulse = [&] {
        for (int device = 0; device < kDevices; ++device) {
            std::ifstream& in = journals[device];
            in.clear();
            char buffer[65536];
            while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
                partial[device].append(buffer, static_cast<std::size_t>(in.gcount()));
            std::size_t end;
            while ((end = partial[device].find('\n')) != std::string::npos) {
                const std::string line = partial[device].substr(0, end);
                partial[device].erase(0, end + 1);
                if (line.find("\"alarmOutput\"") == std::string::npos)
                    continue;
                const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
                const QJsonObject outputs = entry.value("alarmOutput").toObject();
                for (auto it = outputs.begin(); it != outputs.end(); ++it)
                    if (it.value().toString() == QLatin1String("On"))
                        resets.emplace_back(entry.value("arrivalMs").toDouble() + pulseMs, device,
                                            it.key().toStdString());
            }
        }
        std::sort(resets.begin(), resets.end());
        const double now = MonotonicMs();
        auto due = resets.begin();
        for (; due != resets.end() && std::get<0>(*due) <= now; ++due)
            write(std::get<1>(*due), "AlarmOutput." + std::get<2>(*due) + "=False");
        resets.erase(resets.begin(), due);
    };
    for (long tick = 0; tick < ticks + endLag; ++tick) {
        std::this_thread::sleep_until(start + tick * step);
        if (tick < ticks) {
            const auto [device, channel] = RaisedChannel(tick);
            write(device, "Channel." + std::to_string(channel) + ".MotionDetection=True");
        }
        if (tick >= endLag) {
            const auto [device, channel] = RaisedChannel(tick - endLag);
            write(device, "Channel." + std::to_string(channel) + ".MotionDetection=False");
        }
        pulse();
    }
    for (FILE* file : files)
        std::fclose(file);
    *raiserCpu = CpuSeconds(RUSAGE_THREAD);
}

PhaseResult Bench::measure(const std::vector<std::size_t>& from, std::size_t mailsBefore)
{
    if (!m_keep.empty()) {
        // The journals as they stand after the phase, for a closer look.
        const std::string folder = m_keep + "/phase" + std::to_string(++m_phases);
        std::filesystem::create_directories(folder);
        for (const Emulator& emulator : m_emulators)
            std::filesystem::copy_file(emulator.journal,
                                       folder + "/" + std::filesystem::path(emulator.journal).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    PhaseResult result;
    result.raised = static_cast<long>(m_seconds) * kRate;
    // Starts sent, per target output, in send order; switches arrived, per
    // output, in arrival order.
    std::map<std::pair<int, int>, std::vector<double>> sent;
    std::map<std::pair<int, int>, std::vector<double>> arrived;
    double firstSent = -1;
    for (int device = 0; device < kDevices; ++device)
        for (const QJsonObject& entry : JournalFrom(m_emulators[device].journal, from[device])) {
            const QString line = entry.value("eventSent").toString();
            if (line.endsWith(QLatin1String(".MotionDetection=True"))) {
                const int channel = line.section(QLatin1Char('.'), 1, 1).toInt();
                const double at = entry.value("sentMs").toDouble();
                sent[{TargetDevice(device), TargetOutput(channel)}].push_back(at);
                firstSent = firstSent < 0 ? at : std::min(firstSent, at);
                ++result.sent;
            }
            const QJsonObject outputs = entry.value("alarmOutput").toObject();
            for (auto it = outputs.begin(); it != outputs.end(); ++it)
                if (it.value().toString() == QLatin1String("On"))
                    arrived[{device, it.key().toInt()}].push_back(entry.value("arrivalMs").toDouble());
        }
    // An output's starts are a second apart. When it has as many switches
    // as starts, they pair in order; otherwise each switch goes with the
    // latest start stamped before it or up to 300 ms after (the source
    // stamps a part only after writing it, see below), a start taking at
    // most one, so that a missing switch leaves the others' latencies as
    // they are.
    std::vector<double> latencies;
    long switches = 0;
    for (auto& [output, times] : arrived)
        switches += static_cast<long>(times.size());
    for (auto& [output, times] : sent) {
        std::vector<double>& on = arrived[output];
        std::sort(times.begin(), times.end());
        std::sort(on.begin(), on.end());
        if (on.size() == times.size()) {
            for (std::size_t k = 0; k < on.size(); ++k)
                latencies.push_back(on[k] - times[k]);
            continue;
        }
        std::size_t taken = 0; // starts before this index have their switch or were passed over
        for (double at : on) {
            const auto next = std::upper_bound(times.begin(), times.end(), at + 300);
            const std::size_t latest = static_cast<std::size_t>(next - times.begin());
            if (latest == 0 || latest <= taken)
                continue;
            latencies.push_back(at - times[latest - 1]);
            taken = latest;
        }
    }
    result.matched = static_cast<long>(latencies.size());
    if (result.sent != result.raised)
        result.why = std::to_string(result.sent) + " of " + std::to_string(result.raised) + " starts were sent";
    else if (switches != result.sent || result.matched != result.sent)
        result.why = std::to_string(switches) + " switches arrived for " + std::to_string(result.sent) + " starts";
    // The source stamps a part after writing it, so a quick switch may
    // arrive before the stamp when the source is held up between the two:
    // the least latency shows by how much.
    result.p50 = Percentile(latencies, 0.50);
    result.p95 = Percentile(latencies, 0.95);
    result.max = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    result.min = latencies.empty() ? 0 : *std::min_element(latencies.begin(), latencies.end());
    // The first mail of this side: the server numbers what it accepts.
    const std::string first = m_dir.file("mails/" + std::to_string(mailsBefore + 1) + ".json");
    const QJsonObject mail = QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(first))).object();
    if (!mail.isEmpty() && firstSent >= 0)
        result.firstMailMs = mail.value("arrivalMs").toDouble() - firstSent;
    else if (result.why.empty())
        result.why = "no mail arrived";
    result.valid = result.why.empty();
    return result;
}

PhaseResult Bench::runOurs()
{
    const std::vector<std::size_t> before = journalSizes();
    if (!startCore(false) || !waitForStreams(before, std::chrono::seconds(120))) {
        stopCore();
        PhaseResult failed;
        failed.why = m_error.empty() ? "the core's event streams did not all open" : m_error;
        return failed;
    }
    // The mailer lives as long as the process, and the texts the last core
    // queued but did not send go out once this one logs in: the load starts
    // a delivery interval after that mail, as in a program just started,
    // whose first mail is not held back by an earlier one.
    // The mailer's first passes after the login (a second apart) send
    // that mail first.
    WaitPumping([] { return false; }, std::chrono::seconds(3));
    WaitPumping([&] { return MonotonicMs() - LastMailMs() > (kMailInterval + 1) * 1000.0; },
                std::chrono::seconds(kMailInterval + 10));
    const std::size_t mails = m_smtp->CountMails();
    const std::vector<std::size_t> from = journalSizes();
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    double raiserCpu = 0;
    std::atomic<bool> done{false};
    std::thread raiser([&] {
        raise(&raiserCpu);
        done = true;
    });
    // The GUI thread's part (the bridge's events reach the cache here).
    WaitPumping([&] { return done.load(); }, std::chrono::seconds(m_seconds + 60));
    raiser.join();
    WaitPumping([] { return false; }, std::chrono::seconds(2)); // the last switches and the mail
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore - raiserCpu;
    stopCore();
    PhaseResult result = measure(from, mails);
    result.cpuSeconds = cpu;
    return result;
}

PhaseResult Bench::runPeer()
{
    PhaseResult failed;
    const std::vector<std::size_t> before = journalSizes();
    QJsonArray devices;
    for (const Emulator& emulator : m_emulators)
        devices.append(QJsonObject{{"port", emulator.port}});
    QJsonArray rules;
    for (int device = 0; device < kDevices; ++device)
        for (int channel = 0; channel < kChannels; ++channel)
            rules.append(QJsonObject{{"source", device},
                                     {"channel", channel},
                                     {"target", TargetDevice(device)},
                                     {"output", TargetOutput(channel)}});
    const std::string message = m_dir.file("peer-mail.txt");
    WriteFile(message, std::string("From: viewer@example.test\r\nTo: ") + kOperatorMail
                           + "\r\nSubject: Motion\r\n\r\nMotion started.\r\n");
    // The account's password in a curl config file of the owner's alone,
    // not on a command line anyone can read.
    const std::string curlConfig = m_dir.file("peer-curl.conf");
    WriteFile(curlConfig, std::string("user = \"") + kMailUser + ":" + kMailPassword + "\"\n");
    std::filesystem::permissions(curlConfig, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const QJsonObject config{{"devices", devices},
                             {"user", kDeviceUser},
                             {"password", kDevicePassword},
                             {"rules", rules},
                             {"mail", QJsonObject{{"url", QString::fromStdString(
                                                               "smtps://127.0.0.1:" + std::to_string(m_smtp->port()))},
                                                  {"cacert", QString::fromStdString(m_certs.caFile)},
                                                  {"curlConfig", QString::fromStdString(curlConfig)},
                                                  {"from", "viewer@example.test"},
                                                  {"to", kOperatorMail},
                                                  {"message", QString::fromStdString(message)}}}};
    WriteFile(m_dir.file("peer.json"), QJsonDocument(config).toJson().toStdString());
    const std::string ready = m_dir.file("peer.ready");
    std::filesystem::remove(ready);
    ChildProcess peer({"/usr/bin/python3", SourceDir() + "/bench/QCoreServiceManager/rule_action_peer.py", "--config",
                       m_dir.file("peer.json"), "--ready", ready},
                      m_dir.file("peer.log"));
    if (!WaitPumping([&] { return std::filesystem::exists(ready); }, std::chrono::seconds(60))
        || !waitForStreams(before, std::chrono::seconds(10))) {
        failed.why = "the peer's streams did not all open: " + ReadFile(m_dir.file("peer.log"));
        return failed;
    }
    const std::size_t mails = m_smtp->CountMails();
    const std::vector<std::size_t> from = journalSizes();
    const double cpuBefore = ProcessCpuSeconds(peer.pid());
    double raiserCpu = 0;
    raise(&raiserCpu);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpu = ProcessCpuSeconds(peer.pid()) - cpuBefore;
    peer.stop();
    PhaseResult result = measure(from, mails);
    result.cpuSeconds = cpu;
    if (!result.valid)
        result.why += "; peer log: " + ReadFile(m_dir.file("peer.log")).substr(0, 2000);
    return result;
}

int Bench::run()
{
    std::printf("RuleActionBench: %d devices x %d channels, %d motion starts/s for %d s, %d rounds; load %s\n",
                kDevices, kChannels, kRate, m_seconds, m_rounds, LoadAverage().c_str());
    if (!startPeers() || !prepareCore()) {
        std::printf("set-up failed: %s\n", m_error.c_str());
        return 1;
    }
    const char* names[] = {"ours (core)", "peer (python + curl)"};
    std::vector<double> p95[2], p50[2], max[2], mail[2], cpu[2], p95Ratio, cpuRatio;
    for (int round = 0; round < m_rounds; ++round) {
        PhaseResult results[2];
        for (int side : BenchRounds::Rotation(2, round)) {
            m_error.clear();
            results[side] = side == 0 ? runOurs() : runPeer();
            const PhaseResult& r = results[side];
            std::printf("round %d %-21s sent %ld/%ld matched %ld  p50 %.1f ms  p95 %.1f ms  max %.1f ms  "
                        "min %.1f ms  first mail %.0f ms  cpu %.2f s  load %s%s%s\n",
                        round + 1, names[side], r.sent, r.raised, r.matched, r.p50, r.p95, r.max, r.min, r.firstMailMs,
                        r.cpuSeconds, LoadAverage().c_str(), r.valid ? "" : "  NOT COUNTED: ", r.why.c_str());
            std::fflush(stdout);
            if (r.valid) {
                p50[side].push_back(r.p50);
                p95[side].push_back(r.p95);
                max[side].push_back(r.max);
                mail[side].push_back(r.firstMailMs);
                cpu[side].push_back(r.cpuSeconds);
            }
        }
        if (results[0].valid && results[1].valid) {
            p95Ratio.push_back(results[0].p95 / std::max(results[1].p95, 0.001));
            cpuRatio.push_back(results[0].cpuSeconds / std::max(results[1].cpuSeconds, 0.001));
        }
    }
    for (int side = 0; side < 2; ++side)
        std::printf("%-21s p50 %s ms, p95 %s ms, max %s ms, first mail %s ms, cpu %s s\n", names[side],
                    BenchRounds::Text(BenchRounds::SpreadOf(p50[side]), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(p95[side]), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(max[side]), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(mail[side]), "%.0f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(cpu[side]), "%.2f").c_str());
    if (p95Ratio.empty()) {
        std::printf("no round where both sides did all the work: no ratio\n");
        return 1;
    }
    const BenchRounds::Spread ourP95 = BenchRounds::SpreadOf(p95[0]);
    const BenchRounds::Spread ourMail = BenchRounds::SpreadOf(mail[0]);
    std::printf("ratio ours/peer: p95 latency %s, cpu time %s\n", BenchRounds::Text(BenchRounds::SpreadOf(p95Ratio)).c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(cpuRatio)).c_str());
    std::printf("aim p95 <= 100 ms: %s; aim first mail <= 1000 ms: %s; load %s\n",
                ourP95.median <= 100 ? "met" : "MISSED", ourMail.median <= 1000 ? "met" : "MISSED",
                LoadAverage().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 60;
    int rounds = 3;
    std::string keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--seconds")
            seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--keep-journals")
            keep = argv[i + 1];
    }
    // The program's settings and data stay in the run's own folder.
    TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("CorvaneBench"));
    QCoreApplication::setApplicationName(QStringLiteral("RuleActionBench"));
    Bench bench(seconds, rounds, keep);
    return bench.run();
}
