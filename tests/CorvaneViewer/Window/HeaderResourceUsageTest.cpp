// The real window's header over the process's resource monitor: its CPU
// and memory bars show the monitor's slow samples, the same in every window.

#include "MultiWindowHandler.h"
#include "WindowTestSupport.h"

#include "MultiWindow.h"
#include "ResourceUsageViewModel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QQuickItem>
#include <QRegularExpression>
#include <QString>

#include <memory>

using namespace Corvane::Viewer;
using namespace WindowTest;

namespace {

// MemTotal of /proc/meminfo in MiB; 0 when unreadable.
double machineMemoryMiB()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("MemTotal:\\s+(\\d+) kB")).match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

} // namespace

TEST(HeaderResourceUsage, BarsShowTheMonitorsSamplesInEveryWindow)
{
    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    handler->initializeNewWindow(false);
    ASSERT_EQ(handler->windowCount(), 2);
    ResourceUsageViewModel* model = ResourceUsageViewModel::instance();

    // The first slow sample comes one second after the monitor started.
    ASSERT_TRUE(waitFor([&] { return model->totalMemory() != QLatin1String("0.0"); }, 10000));
    const double total = model->property("totalMemory").toString().toDouble() * 1024;
    EXPECT_NEAR(total, machineMemoryMiB(), 1024 * 0.05 + 1);

    for (const QString& key : handler->windowKeys()) {
        QObject* root = handler->window(key)->rootWindow();
        ASSERT_TRUE(waitFor([&] { return visibleItem(root, "headerCpuBar"); }));
        // No event is handled between the reads: one sample throughout.
        EXPECT_DOUBLE_EQ(findItem(root, "headerCpuBar")->property("value").toDouble(), model->cpuUsage());
        EXPECT_DOUBLE_EQ(findItem(root, "headerMemoryBar")->property("value").toDouble(), model->memoryUsage());
        EXPECT_GT(model->memoryUsage(), 0.0);
        EXPECT_EQ(findItem(root, "headerCpuText")->property("text").toString(), model->cpuUsageString() + " %");
        EXPECT_EQ(findItem(root, "headerMemoryText")->property("text").toString(),
                  model->memoryUsageString() + " %");
        EXPECT_EQ(findItem(root, "headerMemoryAmountText")->property("text").toString(),
                  "(" + model->usedMemory() + " / " + model->totalMemory() + "GB)");
    }

    // A new CPU value moves the bars of both windows at once.
    const double written = model->cpuUsage() >= 50 ? 10 : 90;
    model->setCpuUsage(written);
    for (const QString& key : handler->windowKeys())
        EXPECT_DOUBLE_EQ(findItem(handler->window(key)->rootWindow(), "headerCpuBar")->property("value").toDouble(),
                         written);

    handler->exitProgram(false);
    waitFor([&] { return handler->windowCount() == 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
