/*
 * Gives tests of QML screens their waits, item lookup and frame grabs. The waits are one loop,
 * WaitForGui(), under different conditions: nothing left to polish, window exposed, frame swapped.
 * Lookup and polish check both walk childItems() down from the window's content item.
 * RunThisTestUnderXvfb() starts the same program again with a filter for one test and judges it by
 * exit code and output.
 */
#include "QuickScreens.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <string>

namespace CorvaneTest {

// The condition is tested before the deadline, so one that already holds succeeds even with `ms`
// at 0.
bool WaitForGui(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

namespace {
// qIsPolishScheduled() answers for a single item, so the whole subtree is walked until the first
// hit.
bool AnyPolishScheduled(const QQuickItem* item)
{
    if (QQuickTest::qIsPolishScheduled(item))
        return true;
    for (const QQuickItem* child : item->childItems())
        if (AnyPolishScheduled(child))
            return true;
    return false;
}
} // namespace

bool WaitForPolished(QQuickWindow* window, int ms)
{
    return window && WaitForGui([window] { return !AnyPolishScheduled(window->contentItem()); }, ms);
}

bool CanGrabWindows()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Depth first, starting with `root` itself: among items of the same name, one deep inside an
// earlier child wins over a later direct child.
QQuickItem* FindQuickItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = FindQuickItem(child, name))
            return found;
    return nullptr;
}

QQuickItem* FindQuickItem(QQuickWindow* window, const QString& name)
{
    return window ? FindQuickItem(window->contentItem(), name) : nullptr;
}

bool SaveWindowShot(QQuickWindow* window, const QString& folder, const QString& name)
{
    WaitForGui([window] { return window->isExposed(); });
    bool swapped = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    window->update();
    WaitForGui([&swapped] { return swapped; });
    // The lambda refers to the local `swapped`, so the connection must not outlive this call.
    QObject::disconnect(connection);
    const QImage image = window->grabWindow();
    if (image.isNull())
        return false;
    QDir().mkpath(folder);
    image.save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
    // Every fourth pixel both ways is sampled, 400 x 250 points for a 1600 x 1000 window. A plain
    // fill yields one colour; the shot counts from nine on.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

void RunThisTestUnderXvfb(const char* test, const QString& screen)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    // Mesa and D-Bus keep allocations to the end of the process; the leak
    // check is the offscreen run's.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"), screen,
                                           QCoreApplication::applicationFilePath(),
                                           QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    ASSERT_TRUE(run.waitForFinished(240000));
    const std::string output = run.readAll().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output;
    // Exit code 0 is not enough: a run whose filter matched nothing, or whose test was skipped,
    // ends with 0 too.
    EXPECT_NE(output.find(std::string("[       OK ] ") + test), std::string::npos) << output;
}

} // namespace CorvaneTest
