// The running program's header shows the machine's CPU and memory load and
// follows it: the figures come from the program's resource monitor once a
// second, the memory total is the machine's, and the bars move with the
// load.

#include "ViewerSession.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <chrono>

namespace CorvaneTest {
namespace {

// MemTotal of /proc/meminfo in GiB; 0 when unreadable.
double machineMemoryGiB()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("MemTotal:\\s+(\\d+) kB")).match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 / 1024 : 0;
}

TEST(OperatorHeaderResourceUsage, BarsFollowTheMachinesLoad)
{
    ViewerSession viewer("header-usage");
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword("Quartz#Lamp42")) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", "Quartz#Lamp42")) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    HookClient& hook = viewer.hook();
    ASSERT_TRUE(hook.shown("headerCpuBar")) << hook.lastError().toStdString();
    ASSERT_TRUE(hook.shown("headerMemoryBar")) << hook.lastError().toStdString();

    // "(used / totalGB)" with the machine's total once the first sample came.
    const QRegularExpression amount(QStringLiteral("^\\((\\d+\\.\\d) / (\\d+\\.\\d)GB\\)$"));
    QRegularExpressionMatch match;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            match = amount.match(hook.get("headerMemoryAmountText", "text").toString());
            return match.hasMatch() && match.captured(2) != QLatin1String("0.0");
        },
        std::chrono::seconds(20)))
        << hook.get("headerMemoryAmountText", "text").toString().toStdString();
    const double used = match.captured(1).toDouble();
    const double total = match.captured(2).toDouble();
    EXPECT_NEAR(total, machineMemoryGiB(), 0.06);
    EXPECT_GT(used, 0.0);
    EXPECT_LE(used, total);
    const double memoryBar = hook.get("headerMemoryBar", "value").toDouble();
    EXPECT_NEAR(memoryBar, used / total * 100, 2.0);
    EXPECT_EQ(hook.get("headerMemoryText", "text").toString().endsWith(QLatin1String(" %")), true);

    // The CPU bar and its text move with the samples, one a second; over
    // ten seconds of a working machine the figure changes.
    QSet<QString> cpuTexts;
    const QRegularExpression percent(QStringLiteral("^(\\d+\\.\\d) %$"));
    HookClient::waitFor(
        [&] {
            const QRegularExpressionMatch cpu = percent.match(hook.get("headerCpuText", "text").toString());
            EXPECT_TRUE(cpu.hasMatch());
            if (cpu.hasMatch())
                cpuTexts.insert(cpu.captured(1));
            return cpuTexts.size() >= 3;
        },
        std::chrono::seconds(10));
    EXPECT_GE(cpuTexts.size(), 2) << "the CPU figure never changed";
    const double cpuBar = hook.get("headerCpuBar", "value").toDouble();
    EXPECT_GE(cpuBar, 0.0);
    EXPECT_LE(cpuBar, 100.0);
    ASSERT_TRUE(viewer.screenshot("header")) << viewer.error();

    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();
}

} // namespace
} // namespace CorvaneTest
