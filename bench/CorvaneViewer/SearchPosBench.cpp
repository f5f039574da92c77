// The till's live text and the cancel of the smart search, through the real
// core (ViewerCoreRig) against the emulated recorder:
//  live POS: the recorder's POS playback of till 2 streams 200 metadata
//         frames 500 ms apart (tests/emulator/rtsp_emulator.py --pos-frames,
//         EUC-KR text). Each frame is timed from its arrival at the RTSP
//         client (the core hands the frame the client built to the till
//         control on the client's own thread, where it is stamped) to the
//         handling of PosMetaManager::posDataChanged on the GUI thread, the
//         way the player forwards it (queued to the GUI thread, the
//         manager's worker, queued back). Goal: p95 <= 100 ms. The parse
//         alone (the receipt out of the XML, decoded from EUC-KR) is timed
//         on the same documents and printed beside it.
//  cancel: 20 smart searches (SmartSearchViewModel::searchRequest) on a
//         recorder whose searches never complete, each cancelled
//         (cancelSearch) at a random point 0 to 2.5 s after it was sent.
//         The emulator's journal stamps every request's arrival on the
//         monotonic clock this process reads too; no status or results
//         request of a search may arrive more than one poll period
//         (1,000 ms) after its cancel.
// Each round checks the work before it prints: every frame arrived and was
// shown with its own text, every search reached the device. Rounds: first
// argument, default 3 (at least 3); the two parts swap order each round.
// Figures: per round, then median and spread; CPU time of this process
// (getrusage: the bench, the core and its device client) beside them, and
// the machine's load. There is no outside peer: the goals are bounds.
// Run with scripts/bench.sh SearchPosBench.

#include "../CorvaneMediaFramework/BenchRounds.h"
#include "ViewerCoreRig.h"

#include <CorvaneMediaParam.h>
#include <Decoder/MetaFrame.h>
#include <MediaControl/PosMediaControl.h>
#include <PosMetaManager.h>
#include <SmartSearchViewModel.h>

#include <Responses/DeviceSearchResponses.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <spdlog/spdlog.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

using namespace CorvaneTest;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::MetaFrameSharedPtr;
using Corvane::Media::PosMediaControl;
using Corvane::Media::PosMetaManager;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFrames = 200;
constexpr int kFrameIntervalMs = 500;
constexpr int kSearches = 20;
constexpr int kCancelWithinMs = 2500;
constexpr int kWatchAfterCancelMs = 2000;
constexpr double kPollPeriodMs = 1000;
constexpr long long kTenOClock = 1714557600000LL; // 2024-05-01T10:00:00Z
// "영수증 #<n>" and a total line, as the till prints it.
const char* const kTillText = "\xec\x98\x81\xec\x88\x98\xec\xa6\x9d #{n}\nTOTAL 3500";

double MonotonicMs(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

double SelfCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::min<double>(values.size() - 1, p * (values.size() - 1) + 0.5));
    return values[at];
}

// The frame number after '#' in a text; -1 when there is none.
int FrameNumber(const std::string& text)
{
    const auto hash = text.find('#');
    if (hash == std::string::npos || hash + 1 >= text.size() || text[hash + 1] < '0' || text[hash + 1] > '9')
        return -1;
    return std::atoi(text.c_str() + hash + 1);
}

QString ExpectedText(int n)
{
    std::string text = kTillText;
    text.replace(text.find("{n}"), 3, std::to_string(n));
    return QString::fromUtf8(text.c_str());
}

struct PosRound
{
    std::string failure;
    double p50 = 0, p95 = 0, max = 0;
    double parseP50Us = 0, parseP95Us = 0;
    double cpu = 0;
};

PosRound RunLivePos(ViewerCoreRig& rig)
{
    PosRound out;
    PosMetaManager manager;
    Corvane::Device::TextSearchItem till;
    till.posID = "2";
    till.enable = true;
    till.encodingType = "EUC-KR";
    manager.setPosConfList({till});

    std::mutex mutex;
    std::vector<double> arrived(kFrames, 0);
    std::vector<std::string> documents(kFrames);
    int arrivals = 0, strays = 0;
    std::vector<double> shown(kFrames, 0);
    int shownCount = 0;
    std::string wrong;

    QObject gui; // the GUI thread's receiver, as the player is
    CorvaneMediaParam param;
    param.setStreamType(CorvaneMediaParam::PosPlayback);
    param.setDeviceId(QString::fromStdString(rig.deviceId()));
    param.setChannelId(QString::fromStdString(ViewerCoreRig::channelId(1)));
    param.setPosId(QStringLiteral("2"));
    param.setPosPlayback(true);
    param.setStartTime(kTenOClock);
    param.setTrackId(-1);
    auto control = std::make_unique<PosMediaControl>(nullptr, rig.link());
    control->setMediaParam(&param);
    // On the RTSP client's thread, as the frame arrives.
    QObject::connect(control.get(), &PosMediaControl::newMetaFrame, control.get(),
                     [&](const MetaFrameSharedPtr& frame) {
                         const double now = MonotonicMs(Clock::now());
                         const int n = frame ? FrameNumber(frame->text) : -1;
                         std::lock_guard<std::mutex> lock(mutex);
                         if (n < 0 || n >= kFrames || arrived[n] != 0) {
                             ++strays;
                             return;
                         }
                         arrived[n] = now;
                         documents[n] = frame->text;
                         ++arrivals;
                     },
                     Qt::DirectConnection);
    // The player's road: queued to the GUI thread, then to the manager.
    QObject::connect(control.get(), &PosMediaControl::newMetaFrame, &gui,
                     [&](const MetaFrameSharedPtr& frame) { manager.onNewMetaFrame(frame); }, Qt::QueuedConnection);
    QObject::connect(&manager, &PosMetaManager::posDataChanged, &gui,
                     [&](const QString& text) {
                         const double now = MonotonicMs(Clock::now());
                         const int n = FrameNumber(text.toStdString());
                         if (n < 0 || n >= kFrames || shown[n] != 0) {
                             if (wrong.empty())
                                 wrong = "an unexpected text was shown: " + text.toStdString();
                             return;
                         }
                         if (text != ExpectedText(n) && wrong.empty())
                             wrong = "frame " + std::to_string(n) + " read as \"" + text.toStdString() + "\"";
                         shown[n] = now;
                         ++shownCount;
                     },
                     Qt::QueuedConnection);

    const double cpu = SelfCpuSeconds();
    control->open();
    const auto deadline = std::chrono::milliseconds(kFrames * kFrameIntervalMs + 20000);
    ViewerCoreRig::WaitFor([&] { return shownCount >= kFrames || !wrong.empty(); }, deadline);
    out.cpu = SelfCpuSeconds() - cpu;
    control->close();
    control.reset();

    std::vector<double> latencies;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!wrong.empty())
            out.failure = wrong;
        else if (arrivals != kFrames || shownCount != kFrames)
            out.failure = "frames arrived " + std::to_string(arrivals) + ", shown " + std::to_string(shownCount)
                        + " of " + std::to_string(kFrames) + " (strays " + std::to_string(strays) + ")";
        for (int n = 0; n < kFrames; ++n)
            if (arrived[n] != 0 && shown[n] != 0)
                latencies.push_back(shown[n] - arrived[n]);
    }
    if (!out.failure.empty())
        return out;
    out.p50 = Percentile(latencies, 0.50);
    out.p95 = Percentile(latencies, 0.95);
    out.max = Percentile(latencies, 1.0);

    // The parse alone, on the same documents, as the manager's worker does it.
    std::vector<double> parse;
    for (const std::string& document : documents) {
        const auto start = Clock::now();
        const std::string content = PosMetaManager::ReceiptContent(document);
        const QString text = PosMetaManager::DecodeTillText(QByteArray::fromStdString(content),
                                                            QStringLiteral("EUC-KR"));
        parse.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (FrameNumber(text.toStdString()) < 0)
            out.failure = "a document did not parse alone";
    }
    out.parseP50Us = Percentile(parse, 0.50);
    out.parseP95Us = Percentile(parse, 0.95);
    return out;
}

struct CancelRound
{
    std::string failure;
    double worstLatenessMs = 0; // latest view request after its cancel (negative: none after it)
    int lateRequests = 0;       // status or results requests more than a poll period after the cancel
    int viewRequests = 0;
    int searchesPolled = 0; // searches that had polled before their cancel
    double cpu = 0;
};

std::vector<QJsonObject> ReadJournal(const std::string& path)
{
    std::vector<QJsonObject> entries;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        if (document.isObject())
            entries.push_back(document.object());
    }
    return entries;
}

CancelRound RunCancels(ViewerCoreRig& rig, const std::string& journal, unsigned seed)
{
    CancelRound out;
    SmartSearchViewModel model(rig.bridge());
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> cancelAt(0, kCancelWithinMs);
    const std::size_t journalBefore = ReadJournal(journal).size();
    std::vector<double> cancelled;
    const double cpu = SelfCpuSeconds();
    for (int i = 0; i < kSearches; ++i) {
        model.clearRequest();
        model.setSearchParam(kTenOClock, kTenOClock + 30 * 60000LL, -1,
                             QString::fromStdString(rig.deviceId() + "_" + ViewerCoreRig::channelId(1)));
        model.addArea(0, {-0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f}, {0, 2}, {});
        if (!model.searchRequest()) {
            out.failure = "search " + std::to_string(i) + " could not be sent";
            return out;
        }
        const auto sent = Clock::now();
        const auto at = sent + std::chrono::milliseconds(cancelAt(random));
        ViewerCoreRig::WaitFor([&] { return Clock::now() >= at; }, std::chrono::milliseconds(kCancelWithinMs + 1000));
        model.cancelSearch();
        cancelled.push_back(MonotonicMs(Clock::now()));
        if (model.searching()) {
            out.failure = "search " + std::to_string(i) + " still searching after its cancel";
            return out;
        }
        const auto watchUntil = Clock::now() + std::chrono::milliseconds(kWatchAfterCancelMs);
        ViewerCoreRig::WaitFor([&] { return Clock::now() >= watchUntil; },
                               std::chrono::milliseconds(kWatchAfterCancelMs + 1000));
    }
    out.cpu = SelfCpuSeconds() - cpu;

    // The journal: the i-th smart search start of this round names search
    // i's token; its status and results requests carry it.
    const std::vector<QJsonObject> all = ReadJournal(journal);
    std::map<QString, int> searchOfToken;
    std::vector<double> latest(kSearches, -1e18);
    std::vector<bool> polledBefore(kSearches, false);
    int starts = 0;
    for (std::size_t k = journalBefore; k < all.size(); ++k) {
        const QJsonObject& entry = all[k];
        const QJsonObject search = entry.value("search").toObject();
        if (search.value("kind").toString() != QLatin1String("smart"))
            continue;
        const QJsonObject query = entry.value("query").toObject();
        const QString token = search.value("token").toString();
        if (query.value("action").toString() == QLatin1String("control")
            && query.value("Mode").toString() == QLatin1String("Start")) {
            if (starts < kSearches)
                searchOfToken[token] = starts;
            ++starts;
            continue;
        }
        if (query.value("action").toString() != QLatin1String("view"))
            continue;
        const auto found = searchOfToken.find(token);
        if (found == searchOfToken.end())
            continue;
        ++out.viewRequests;
        const double lateness = entry.value("arrivalMs").toDouble() - cancelled[found->second];
        latest[found->second] = std::max(latest[found->second], lateness);
        if (lateness < 0)
            polledBefore[found->second] = true;
        if (lateness > kPollPeriodMs)
            ++out.lateRequests;
    }
    if (starts != kSearches) {
        out.failure = "the recorder saw " + std::to_string(starts) + " smart search starts, not "
                    + std::to_string(kSearches);
        return out;
    }
    out.worstLatenessMs = *std::max_element(latest.begin(), latest.end());
    out.searchesPolled = static_cast<int>(std::count(polledBefore.begin(), polledBefore.end(), true));
    if (out.viewRequests == 0)
        out.failure = "no search polled at all: the cancels came before any status request";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    qRegisterMetaType<MetaFrameSharedPtr>("MetaFrameSharedPtr");
    qRegisterMetaType<MetaFrameSharedPtr>("Corvane::Media::MetaFrameSharedPtr");
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;

    TempDir dir;
    const std::string journal = dir.file("journal.jsonl");
    const std::string faults = dir.file("faults.json");
    // The recorder's smart searches stay "Running".
    WriteFile(faults, R"({"search": {"runningPolls": 1000000}})");
    ViewerCoreRig::Options options;
    options.rtspPeer = ViewerCoreRig::Options::RtspPeer::RtspEmulator;
    options.rtspEmulatorArgs = {"--describe", "three", "--pos-frames", std::to_string(kFrames),
                                "--pos-interval-ms", std::to_string(kFrameIntervalMs), "--pos-encoding", "euc-kr",
                                "--pos-text", kTillText};
    options.emulatorArgs = {"--journal", journal, "--fault-file", faults};
    ViewerCoreRig rig(options);
    if (!rig.startRecorder() || !rig.startCore() || !rig.setUp() || !rig.logIn() || !rig.addDevice()) {
        std::fprintf(stderr, "the rig did not start: %s\n%s\n", rig.error().c_str(), rig.logs().c_str());
        return 1;
    }

    std::vector<double> p95s, p50s, maxes, parse95s, posCpus, worst, late, cancelCpus;
    bool failed = false;
    for (int round = 0; round < rounds; ++round) {
        PosRound pos;
        CancelRound cancel;
        const std::function<void()> parts[2] = {[&] { pos = RunLivePos(rig); },
                                                [&] { cancel = RunCancels(rig, journal, 1000u + round); }};
        for (int k : BenchRounds::Rotation(2, round))
            parts[k]();
        std::printf("round %d\n", round + 1);
        if (!pos.failure.empty()) {
            failed = true;
            std::printf("  live POS: no figure: %s\n", pos.failure.c_str());
        } else {
            std::printf("  live POS: arrival to posDataChanged on the GUI thread p50 %.2f ms, p95 %.2f ms, max %.2f ms;"
                        " parse alone p50 %.1f us, p95 %.1f us; CPU %.2f s over %d frames\n",
                        pos.p50, pos.p95, pos.max, pos.parseP50Us, pos.parseP95Us, pos.cpu, kFrames);
            p50s.push_back(pos.p50);
            p95s.push_back(pos.p95);
            maxes.push_back(pos.max);
            parse95s.push_back(pos.parseP95Us);
            posCpus.push_back(pos.cpu);
        }
        if (!cancel.failure.empty()) {
            failed = true;
            std::printf("  cancel: no figure: %s\n", cancel.failure.c_str());
        } else {
            std::printf("  cancel: %d searches (%d had polled before the cancel), %d status/results requests; latest"
                        " after its cancel %.1f ms; %d more than %.0f ms after; CPU %.2f s\n",
                        kSearches, cancel.searchesPolled, cancel.viewRequests, cancel.worstLatenessMs,
                        cancel.lateRequests, kPollPeriodMs, cancel.cpu);
            worst.push_back(cancel.worstLatenessMs);
            late.push_back(cancel.lateRequests);
            cancelCpus.push_back(cancel.cpu);
        }
    }

    using BenchRounds::SpreadOf;
    using BenchRounds::Text;
    std::printf("\nlive POS, %d frames %d ms apart (median over rounds, lowest-highest):\n", kFrames, kFrameIntervalMs);
    std::printf("  p95 arrival to GUI       %s ms (goal <= 100)\n", Text(SpreadOf(p95s), "%.2f").c_str());
    std::printf("  p50 arrival to GUI       %s ms\n", Text(SpreadOf(p50s), "%.2f").c_str());
    std::printf("  max arrival to GUI       %s ms\n", Text(SpreadOf(maxes), "%.2f").c_str());
    std::printf("  p95 parse alone          %s us\n", Text(SpreadOf(parse95s), "%.1f").c_str());
    std::printf("  CPU time                 %s s\n", Text(SpreadOf(posCpus), "%.2f").c_str());
    std::printf("cancel, %d searches a round, cancelled 0-%d ms after the request:\n", kSearches, kCancelWithinMs);
    std::printf("  latest request after     %s ms (goal <= %.0f)\n", Text(SpreadOf(worst), "%.1f").c_str(),
                kPollPeriodMs);
    std::printf("  requests past the goal   %s\n", Text(SpreadOf(late), "%.0f").c_str());
    std::printf("  CPU time                 %s s\n", Text(SpreadOf(cancelCpus), "%.2f").c_str());
    std::printf("  machine load (1, 5, 15 min): %s\n", BenchRounds::LoadAverage().c_str());
    const auto p95 = SpreadOf(p95s);
    const auto lateSpread = SpreadOf(late);
    if (!failed)
        std::printf("%s\n", p95.high <= 100 && lateSpread.high == 0 ? "both goals met in every round"
                                                                    : "a goal was missed");
    return failed ? 1 : 0;
}
