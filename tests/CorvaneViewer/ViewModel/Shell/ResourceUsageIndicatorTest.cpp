// The header's CPU and memory bars over a resource monitor stepped by hand:
// values, colours and texts follow its slow samples. Under Xvfb the bars'
// pixels are checked too and a picture of each step is saved.

#include <ResourceUsageViewModel.h>

#include <Monitor/ResourceMonitor.h>

#include "support/QuickScreens.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

using Corvane::Media::IResourceSampler;
using Corvane::Media::ResourceMonitor;
using Corvane::Media::ResourceSample;
using CorvaneTest::FindQuickItem;

namespace {

// Always the reading it was last told.
class SettableSampler : public IResourceSampler
{
public:
    ResourceSample sample() override { return next; }
    ResourceSample next;
};

struct Step
{
    const char* shot;
    ResourceSample sample;
    const char* cpuText;
    const char* memoryText;
    const char* amountText;
    const char* cpuColour;
    const char* memoryColour;
};

class ResourceUsageIndicator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto sampler = std::make_unique<SettableSampler>();
        m_sampler = sampler.get();
        m_monitor = std::make_unique<ResourceMonitor>(std::move(sampler), std::chrono::milliseconds(0));
        m_model = std::make_unique<ResourceUsageViewModel>(m_monitor.get());
        m_view = std::make_unique<QQuickView>();
        m_view->rootContext()->setContextProperty(QStringLiteral("resourceUsageViewModel"), m_model.get());
        m_view->setColor(QColor(QStringLiteral("#232323"))); // the header's
        m_view->setResizeMode(QQuickView::SizeViewToRootObject);
        m_view->setSource(QUrl(QStringLiteral("qrc:/View/Shell/ResourceUsageIndicator.qml")));
        ASSERT_EQ(m_view->status(), QQuickView::Ready);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // One second of the monitor: five readings of 200 ms.
    void second(const ResourceSample& sample)
    {
        m_sampler->next = sample;
        for (int period = 0; period < 5; ++period)
            m_monitor->takeSample();
    }

    QQuickItem* item(const char* name) const
    {
        QQuickItem* found = FindQuickItem(m_view.get(), QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    QString text(const char* name) const { return item(name)->property("text").toString(); }

    // The colour in the middle of a bar's filled part.
    static QColor pixelOf(const QImage& image, QQuickItem* fill)
    {
        const QPointF centre = fill->mapToScene(QPointF(fill->width() / 2, fill->height() / 2));
        return image.pixelColor(centre.toPoint());
    }

    SettableSampler* m_sampler = nullptr;
    std::unique_ptr<ResourceMonitor> m_monitor;
    std::unique_ptr<ResourceUsageViewModel> m_model;
    std::unique_ptr<QQuickView> m_view;
};

} // namespace

TEST_F(ResourceUsageIndicator, BarsFollowTheMonitor)
{
    // Before the first sample: empty bars at 0 %.
    EXPECT_EQ(item("headerCpuBar")->property("value").toDouble(), 0.0);
    EXPECT_EQ(item("headerMemoryBar")->property("value").toDouble(), 0.0);
    EXPECT_EQ(text("headerCpuText"), QStringLiteral("0.0 %"));
    EXPECT_EQ(text("headerMemoryText"), QStringLiteral("0.0 %"));
    EXPECT_EQ(text("headerMemoryAmountText"), QStringLiteral("(0.0 / 0.0GB)"));

    // Green up to 60 %, the primary colour above and below 90 %, the accent
    // colour from 90 % on.
    const std::vector<Step> steps = {
        {"usage_low", {12.34, 4096, 16384, 0}, "12.3 %", "25.0 %", "(4.0 / 16.0GB)", "#8dc63f", "#8dc63f"},
        {"usage_edges", {60, 14746, 16384, 0}, "60.0 %", "90.0 %", "(14.4 / 16.0GB)", "#8dc63f", "#e8453c"},
        {"usage_middle", {75.5, 12288, 16384, 0}, "75.5 %", "75.0 %", "(12.0 / 16.0GB)", "#f2a93b", "#f2a93b"},
        {"usage_high", {97.25, 16000, 16384, 0}, "97.3 %", "97.7 %", "(15.6 / 16.0GB)", "#e8453c", "#e8453c"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shot);
        second(step.sample);
        EXPECT_DOUBLE_EQ(item("headerCpuBar")->property("value").toDouble(), step.sample.cpuUsage);
        EXPECT_DOUBLE_EQ(item("headerMemoryBar")->property("value").toDouble(),
                         100.0 * double(step.sample.usedMem) / double(step.sample.totalMem));
        EXPECT_EQ(text("headerCpuText"), QLatin1String(step.cpuText));
        EXPECT_EQ(text("headerMemoryText"), QLatin1String(step.memoryText));
        EXPECT_EQ(text("headerMemoryAmountText"), QLatin1String(step.amountText));
        EXPECT_EQ(item("headerCpuBar")->property("barColor").value<QColor>(), QColor(step.cpuColour));
        EXPECT_EQ(item("headerMemoryBar")->property("barColor").value<QColor>(), QColor(step.memoryColour));
        if (!CorvaneTest::CanGrabWindows())
            continue;
        ASSERT_TRUE(CorvaneTest::SaveWindowShot(m_view.get(), QStringLiteral(SHELL_SCREENSHOT_DIR),
                                                QLatin1String(step.shot)));
        const QImage image = m_view->grabWindow();
        EXPECT_EQ(pixelOf(image, item("headerCpuBarFill")), QColor(step.cpuColour));
        EXPECT_EQ(pixelOf(image, item("headerMemoryBarFill")), QColor(step.memoryColour));
        // The filled part is as long as the value says.
        QQuickItem* fill = item("headerCpuBarFill");
        QQuickItem* bar = item("headerCpuBar");
        EXPECT_NEAR(fill->width(), bar->width() * step.sample.cpuUsage / 100, 1.0);
    }
    if (!CorvaneTest::CanGrabWindows())
        CorvaneTest::RunThisTestUnderXvfb("ResourceUsageIndicator.BarsFollowTheMonitor");
}

// A window that publishes no model (a part not built) shows no bars.
TEST(ResourceUsageIndicatorWithoutModel, StaysHidden)
{
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("resourceUsageViewModel"), nullptr);
    view.setSource(QUrl(QStringLiteral("qrc:/View/Shell/ResourceUsageIndicator.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    EXPECT_FALSE(view.rootObject()->isVisible());
}
