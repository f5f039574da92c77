// The header's CPU and memory model: its texts, the order of its signals,
// and how it follows a resource monitor stepped in simulated time.

#include <ResourceUsageViewModel.h>

#include <Monitor/ResourceMonitor.h>
#include <ScriptedResourceSampler.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using Corvane::Media::IResourceSampler;
using Corvane::Media::ResourceMonitor;
using Corvane::Media::ResourceSample;

namespace {

using CorvaneTest::ScriptedSampler;

// A monitor without a thread: each takeSample() is one 200 ms period.
std::unique_ptr<ResourceMonitor> SteppedMonitor(std::deque<ResourceSample> samples)
{
    return std::make_unique<ResourceMonitor>(std::make_unique<ScriptedSampler>(std::move(samples)),
                                             std::chrono::milliseconds(0));
}

// The names of the model's signals in the order they came, while `context`
// lives.
std::shared_ptr<QStringList> RecordSignals(ResourceUsageViewModel& model, QObject* context)
{
    auto names = std::make_shared<QStringList>();
    QObject::connect(&model, &ResourceUsageViewModel::cpuUsageChanged, context,
                     [names](double value) { names->append(QStringLiteral("cpu:") + QString::number(value)); });
    const auto record = [&model, &names, context](auto signal, const char* name) {
        QObject::connect(&model, signal, context, [names, name] { names->append(QString::fromLatin1(name)); });
    };
    record(&ResourceUsageViewModel::cpuUsageStringChanged, "cpuString");
    record(&ResourceUsageViewModel::memoryUsageChanged, "memory");
    record(&ResourceUsageViewModel::memoryUsageStringChanged, "memoryString");
    record(&ResourceUsageViewModel::usedMemoryChanged, "used");
    record(&ResourceUsageViewModel::totalMemoryChanged, "total");
    return names;
}

struct UsageCase
{
    double cpu;
    qlonglong used;
    qlonglong total;
    const char* cpuText;
    double memory;
    const char* memoryText;
    const char* usedText;
    const char* totalText;
};

} // namespace

TEST(ResourceUsageViewModel, TextsOfASample)
{
    const std::vector<UsageCase> cases = {
        {12.345, 8192, 16384, "12.3", 50, "50.0", "8.0", "16.0"},
        {100, 16384, 16384, "100.0", 100, "100.0", "16.0", "16.0"},
        {0.04, 1000, 3000, "0.0", 100.0 / 3, "33.3", "1.0", "2.9"},
        // No total yet (or a failed reading): nothing used, not a division
        // by zero.
        {7, 512, 0, "7.0", 0, "0.0", "0.5", "0.0"},
        {0, 0, 0, "0.0", 0, "0.0", "0.0", "0.0"},
    };
    for (const UsageCase& c : cases) {
        ResourceUsageViewModel model(nullptr);
        model.updateUsage(c.cpu, c.used, c.total);
        SCOPED_TRACE(c.cpuText);
        EXPECT_DOUBLE_EQ(model.property("cpuUsage").toDouble(), c.cpu);
        EXPECT_EQ(model.property("cpuUsageString").toString(), QLatin1String(c.cpuText));
        EXPECT_DOUBLE_EQ(model.property("memoryUsage").toDouble(), c.memory);
        EXPECT_EQ(model.property("memoryUsageString").toString(), QLatin1String(c.memoryText));
        EXPECT_EQ(model.property("usedMemory").toString(), QLatin1String(c.usedText));
        EXPECT_EQ(model.property("totalMemory").toString(), QLatin1String(c.totalText));
    }
}

TEST(ResourceUsageViewModel, BeforeTheFirstSampleEverythingIsZero)
{
    ResourceUsageViewModel model(nullptr);
    EXPECT_EQ(model.cpuUsage(), 0.0);
    EXPECT_EQ(model.memoryUsage(), 0.0);
    EXPECT_EQ(model.cpuUsageString(), QStringLiteral("0.0"));
    EXPECT_EQ(model.memoryUsageString(), QStringLiteral("0.0"));
    EXPECT_EQ(model.usedMemory(), QStringLiteral("0.0"));
    EXPECT_EQ(model.totalMemory(), QStringLiteral("0.0"));
}

TEST(ResourceUsageViewModel, SampleEmitsAllSixSignalsCpuFirst)
{
    ResourceUsageViewModel model(nullptr);
    QObject context;
    const auto names = RecordSignals(model, &context);
    model.updateUsage(12.5, 8192, 16384);
    model.updateUsage(12.5, 8192, 16384); // the same values notify again
    const QStringList once = {"cpu:12.5", "cpuString", "memory", "memoryString", "used", "total"};
    EXPECT_EQ(*names, once + once);
}

TEST(ResourceUsageViewModel, WritingCpuUsageNotifiesOnlyTheCpu)
{
    ResourceUsageViewModel model(nullptr);
    model.updateUsage(10, 4096, 16384);
    QObject context;
    const auto names = RecordSignals(model, &context);
    ASSERT_TRUE(model.setProperty("cpuUsage", 42.0));
    EXPECT_EQ(model.cpuUsageString(), QStringLiteral("42.0"));
    model.setCpuUsage(42); // unchanged, notified all the same
    EXPECT_EQ(*names, QStringList({"cpu:42", "cpuString", "cpu:42", "cpuString"}));
    EXPECT_EQ(model.memoryUsageString(), QStringLiteral("25.0"));
}

// The monitor publishes every fifth reading it takes (one a second at its
// 200 ms period); readings it cannot take do not count.
TEST(ResourceUsageViewModel, FollowsEveryFifthReadingOfTheMonitor)
{
    std::deque<ResourceSample> samples;
    for (int i = 1; i <= 4; ++i)
        samples.push_back({double(i), 1024 * i, 16384, 0});
    samples.push_back({-1, 0, 0, 0}); // no reading
    samples.push_back({55.54, 12288, 16384, 0});
    for (int i = 1; i <= 5; ++i)
        samples.push_back({90.0 + i, 2048, 8192, 0});
    const auto monitor = SteppedMonitor(samples);
    ResourceUsageViewModel model(monitor.get());
    QSignalSpy cpu(&model, &ResourceUsageViewModel::cpuUsageChanged);

    for (int period = 0; period < 5; ++period)
        monitor->takeSample();
    EXPECT_EQ(cpu.count(), 0); // four readings so far: one second not yet full
    monitor->takeSample();
    ASSERT_EQ(cpu.count(), 1);
    EXPECT_EQ(model.cpuUsageString(), QStringLiteral("55.5"));
    EXPECT_EQ(model.memoryUsageString(), QStringLiteral("75.0"));
    EXPECT_EQ(model.usedMemory(), QStringLiteral("12.0"));
    EXPECT_EQ(model.totalMemory(), QStringLiteral("16.0"));

    for (int period = 0; period < 5; ++period)
        monitor->takeSample();
    ASSERT_EQ(cpu.count(), 2);
    EXPECT_EQ(model.cpuUsage(), 95.0);
    EXPECT_EQ(model.memoryUsageString(), QStringLiteral("25.0"));
    EXPECT_EQ(model.totalMemory(), QStringLiteral("8.0"));
}

// The monitor emits from its sampling thread: the model takes the sample in
// its own thread's event loop, never while the sampler runs.
TEST(ResourceUsageViewModel, SamplesFromTheMonitorThreadArriveQueued)
{
    std::deque<ResourceSample> samples(5, ResourceSample{33.3, 4096, 8192, 0});
    const auto monitor = SteppedMonitor(samples);
    ResourceUsageViewModel model(monitor.get());
    std::thread sampling([&] {
        for (int period = 0; period < 5; ++period)
            monitor->takeSample();
    });
    sampling.join();
    EXPECT_EQ(model.cpuUsage(), 0.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.cpuUsageString(), QStringLiteral("33.3"));
    EXPECT_EQ(model.memoryUsageString(), QStringLiteral("50.0"));
}
