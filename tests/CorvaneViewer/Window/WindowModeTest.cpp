#include "MultiWindow.h"
#include "MultiWindowHandler.h"
#include "WindowTestSupport.h"

#include "MainViewModel.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QScreen>
#include <QtTest/QTest>

#include <memory>

using namespace Corvane::Viewer;
using namespace WindowTest;

namespace {

// The root window of the program's window document, driven by its buttons
// and by the window system's state changes (the offscreen platform
// maximizes to the screen's available area as a window manager does).
class WindowModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        handler = std::make_unique<MultiWindowHandler>();
        handler->initializeNewWindow(true);
        MultiWindow* first = handler->window(handler->windowKeys().first());
        ASSERT_NE(first, nullptr);
        window = qobject_cast<QQuickWindow*>(first->rootWindow());
        main = qobject_cast<MainViewModel*>(first->mainViewModel());
        ASSERT_NE(window, nullptr);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // A windowed place of its own, as a restored arrangement gives it.
        emit main->setPosition(windowed.x(), windowed.y(), windowed.width(), windowed.height());
        ASSERT_TRUE(waitFor([&] { return window->geometry() == windowed; }))
            << "at " << window->x() << "," << window->y() << " " << window->width() << "x" << window->height();
    }

    void TearDown() override
    {
        handler->exitProgram(false);
        waitFor([&] { return handler->windowCount() == 0; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        handler.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int mode() const { return window->property("viewerMode").toInt(); }
    int lastMode() const { return window->property("lastViewerMode").toInt(); }

    void click(const char* name)
    {
        QQuickItem* item = findItem(window, name);
        ASSERT_NE(item, nullptr) << name;
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    }

    // What the task bar does to a minimized window the operator clicks.
    void restoreFromTaskBar()
    {
        window->showNormal();
        QCoreApplication::processEvents();
    }

    // Drags the window bar by `dx`; tells how far the window moved. The
    // pointer is let go where it is on the screen: over the same point of
    // a window that followed it.
    int dragWindowBar(int dx)
    {
        const int before = window->x();
        const QPoint start(200, 20);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(window, start + QPoint(dx, 0));
        const QPoint release = start + QPoint(dx - (window->x() - before), 0);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, release);
        QCoreApplication::processEvents();
        return window->x() - before;
    }

    bool resizable() const
    {
        // MouseArea's own "enabled" (QQuickItem::isEnabled stays true).
        QQuickItem* edge = findItem(window, "resize_right");
        return edge && edge->property("enabled").toBool();
    }

    // The offscreen screen (800 x 600) is smaller than the usual minimum:
    // the window fits it.
    const QRect windowed{40, 30, 800, 600};
    std::unique_ptr<MultiWindowHandler> handler;
    QQuickWindow* window = nullptr;
    MainViewModel* main = nullptr;
};

} // namespace

// Minimized and restored, the window is Windowed again: it moves and
// resizes, and the mode the window manager saves is Windowed, so the next
// login does not minimize it.
TEST_F(WindowModeTest, RestoredAfterMinimizeTheWindowIsWindowedAgain)
{
    click("minimizeButton");
    EXPECT_EQ(window->visibility(), QWindow::Minimized);
    EXPECT_EQ(mode(), MainViewModel::Minimized);
    EXPECT_EQ(lastMode(), MainViewModel::Windowed);
    EXPECT_EQ(main->viewerMode(), MainViewModel::Minimized);

    restoreFromTaskBar();
    EXPECT_EQ(mode(), MainViewModel::Windowed);
    EXPECT_EQ(lastMode(), MainViewModel::Minimized);
    EXPECT_EQ(main->viewerMode(), MainViewModel::Windowed);
    EXPECT_EQ(window->visibility(), QWindow::Windowed);
    EXPECT_EQ(window->geometry(), windowed);
    EXPECT_TRUE(resizable());
    EXPECT_EQ(dragWindowBar(25), 25);
}

// Maximize stores the windowed geometry first; the way back restores it
// exactly.
TEST_F(WindowModeTest, MaximizeAndBackRestoresTheWindowedGeometry)
{
    click("maximizeButton");
    EXPECT_EQ(mode(), MainViewModel::Maximized);
    EXPECT_EQ(lastMode(), MainViewModel::Windowed);
    EXPECT_EQ(main->viewerMode(), MainViewModel::Maximized);
    ASSERT_TRUE(waitFor([&] { return window->geometry() == window->screen()->availableGeometry(); }));
    EXPECT_FALSE(resizable());
    EXPECT_EQ(dragWindowBar(25), 0);

    click("maximizeButton");
    EXPECT_EQ(mode(), MainViewModel::Windowed);
    EXPECT_EQ(lastMode(), MainViewModel::Maximized);
    EXPECT_EQ(main->viewerMode(), MainViewModel::Windowed);
    EXPECT_TRUE(waitFor([&] { return window->geometry() == windowed; }))
        << "at " << window->x() << "," << window->y() << " " << window->width() << "x" << window->height();
    EXPECT_TRUE(resizable());

    // Minimized from Maximized, the task bar brings it back Maximized.
    click("maximizeButton");
    click("minimizeButton");
    EXPECT_EQ(lastMode(), MainViewModel::Maximized);
    restoreFromTaskBar();
    EXPECT_EQ(mode(), MainViewModel::Maximized);
    EXPECT_EQ(main->viewerMode(), MainViewModel::Maximized);
    click("maximizeButton");
    EXPECT_TRUE(waitFor([&] { return window->geometry() == windowed; }));
}

// Full screen (the monitoring view's toggle) hides the header and returns to
// the mode it came from.
TEST_F(WindowModeTest, FullScreenReturnsToTheModeBefore)
{
    QQuickItem* header = findItem(window, "headerView");
    QQuickItem* monitoring = findItem(window, "monitoringView");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(monitoring, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(monitoring, "changeFullScreenMode", Q_ARG(QVariant, true)));
    EXPECT_EQ(mode(), MainViewModel::FullScreen);
    EXPECT_EQ(lastMode(), MainViewModel::Windowed);
    EXPECT_EQ(main->viewerMode(), MainViewModel::FullScreen);
    EXPECT_FALSE(header->isVisible());
    EXPECT_FALSE(resizable());

    ASSERT_TRUE(QMetaObject::invokeMethod(monitoring, "changeFullScreenMode", Q_ARG(QVariant, false)));
    EXPECT_EQ(mode(), MainViewModel::Windowed);
    EXPECT_EQ(main->viewerMode(), MainViewModel::Windowed);
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(waitFor([&] { return window->geometry() == windowed; }))
        << "at " << window->x() << "," << window->y() << " " << window->width() << "x" << window->height();
    EXPECT_TRUE(resizable());
}
