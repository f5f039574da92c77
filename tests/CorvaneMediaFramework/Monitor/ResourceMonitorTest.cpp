#include "Monitor/ResourceMonitor.h"

#include "TestSupport.h"
#include <ScriptedResourceSampler.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

using namespace Corvane::Media;
using namespace std::chrono_literals;

namespace {

using CorvaneTest::ScriptedSampler;

void writeProc(const CorvaneTest::TempDir& dir, const std::string& cpuLine, const std::string& selfStat)
{
    CorvaneTest::WriteFile(dir.file("stat"), cpuLine + "\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 1\n");
    CorvaneTest::WriteFile(dir.file("meminfo"), "MemTotal:       16384000 kB\nMemFree:         1000 kB\n"
                                                "MemAvailable:    8192000 kB\n");
    CorvaneTest::WriteFile(dir.file("self/stat"), selfStat);
}

std::string selfStat(unsigned utime, unsigned stime)
{
    // The command name holds a space and a parenthesis on purpose.
    return "4242 (viewer (x) y) S 1 2 3 4 5 6 7 8 9 10 " + std::to_string(utime) + " " + std::to_string(stime)
        + " 0 0 20 0 8 0 100 0\n";
}

} // namespace

TEST(ProcResourceSampler, ReadsLoadMemoryAndProcessShareFromProcFiles)
{
    CorvaneTest::TempDir dir;
    CorvaneTest::RunCommand("mkdir -p '" + dir.file("self") + "'");
    writeProc(dir, "cpu  100 0 100 700 100 0 0 0 0 0", selfStat(10, 10));
    ProcResourceSampler sampler(dir.path());
    // 1000 jiffies later: 600 busy, 400 idle (300 idle + 100 iowait); the
    // process used 100 of them.
    writeProc(dir, "cpu  500 0 300 1000 200 0 0 0 0 0", selfStat(80, 40));
    const ResourceSample s = sampler.sample();
    EXPECT_DOUBLE_EQ(s.cpuUsage, 60.0);
    EXPECT_DOUBLE_EQ(s.currentProcess, 10.0);
    EXPECT_EQ(s.totalMem, 16000);
    EXPECT_EQ(s.usedMem, 8000);

    // No processor time used: 0; more than all jiffies: clamped to 100.
    writeProc(dir, "cpu  600 0 300 1000 200 0 0 0 0 0", selfStat(80, 40));
    EXPECT_DOUBLE_EQ(sampler.sample().currentProcess, 0.0);
    writeProc(dir, "cpu  700 0 300 1000 200 0 0 0 0 0", selfStat(500, 40));
    EXPECT_DOUBLE_EQ(sampler.sample().currentProcess, 100.0);
}

TEST(ProcResourceSampler, DamagedOrMissingFilesGiveZeroes)
{
    CorvaneTest::TempDir dir;
    CorvaneTest::WriteFile(dir.file("stat"), "garbage\n");
    ProcResourceSampler sampler(dir.path());
    const ResourceSample s = sampler.sample();
    EXPECT_EQ(s.cpuUsage, 0.0);
    EXPECT_EQ(s.totalMem, 0);
}

TEST(ProcResourceSampler, RealProcGivesPlausibleFigures)
{
    ProcResourceSampler sampler;
    std::this_thread::sleep_for(50ms);
    const ResourceSample s = sampler.sample();
    EXPECT_GE(s.cpuUsage, 0.0);
    EXPECT_LE(s.cpuUsage, 100.0);
    EXPECT_GT(s.totalMem, 0);
    EXPECT_LE(s.usedMem, s.totalMem);
}

TEST(ResourceMonitor, EmitsEverySampleAndEveryFifthAsLongTerm)
{
    std::deque<ResourceSample> samples;
    for (int i = 0; i < 10; ++i)
        samples.push_back({double(i), 100, 200, 1.5});
    samples.push_back({-1, 0, 0, 0}); // not published
    ResourceMonitor monitor(std::make_unique<ScriptedSampler>(samples), 5ms);
    std::vector<double> normal;
    std::vector<double> longterm;
    QObject::connect(&monitor, &ResourceMonitor::normalPeriod, qApp,
                     [&](double cpu, qlonglong used, qlonglong total, double process) {
                         EXPECT_EQ(used, 100);
                         EXPECT_EQ(total, 200);
                         EXPECT_EQ(process, 1.5);
                         normal.push_back(cpu);
                     });
    QObject::connect(&monitor, &ResourceMonitor::longtermPeriod, qApp,
                     [&](double cpu, qlonglong, qlonglong) { longterm.push_back(cpu); });
    QElapsedTimer timer;
    timer.start();
    while ((normal.size() < 10 || longterm.size() < 2) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(normal.size(), 10u);
    EXPECT_EQ(normal.front(), 0.0);
    EXPECT_EQ(longterm, (std::vector<double>{4.0, 9.0}));
}
