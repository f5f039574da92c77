#include "MultiWindowHandler.h"
#include "WindowTestSupport.h"

#include "MultiWindow.h"
#include "ViewerRequest.h"

#include <QuickScreens.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QRectF>
#include <QScreen>

#include <memory>
#include <string>

using namespace Corvane::Viewer;
using namespace WindowTest;

// Pictures of the agreement window and of the main window, drawn with
// OpenGL under Xvfb (the offscreen platform draws nothing to grab): the test
// runs itself again there and saves them into its screenshot folder.
TEST(WindowScreenshot, AgreementAndMainWindow)
{
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        CorvaneTest::RunThisTestUnderXvfb("WindowScreenshot.AgreementAndMainWindow");
        return;
    }

    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    QObject* root = handler->window(handler->windowKeys().first())->rootWindow();
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "licenseAgreementView"); }));
    EXPECT_TRUE(saveScreenshot(root, QStringLiteral("agreement_window")));

    handler->Request(CorvaneViewerDefine::MakeViewerRequest(CorvaneViewerDefine::ViewerRequest::ShowMonitoringView));
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "monitoringView"); }));
    // The window's current layout in the viewing grid.
    EXPECT_TRUE(waitFor([&] { return visibleItem(root, "viewingGrid"); }));
    // The header's CPU and memory bars with the machine's figures (the
    // monitor's first slow sample comes after a second).
    EXPECT_TRUE(waitFor([&] {
        QQuickItem* amount = findItem(root, "headerMemoryAmountText");
        return amount && !amount->property("text").toString().endsWith(QLatin1String("/ 0.0GB)"));
    }));
    EXPECT_TRUE(saveScreenshot(root, QStringLiteral("main_window")));

    handler->exitProgram(false);
    waitFor([&] { return handler->windowCount() == 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A laptop screen of 1280 x 800 at Xvfb's own 100 dpi: the program scales by
// 100/96, which leaves 1229 x 768 window pixels. The window, the header's
// last button and the grid fit on the screen.
TEST(WindowScreenshot, MainWindowFitsA1280By800Screen)
{
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        CorvaneTest::RunThisTestUnderXvfb("WindowScreenshot.MainWindowFitsA1280By800Screen",
                                          QStringLiteral("-screen 0 1280x800x24 -dpi 100"));
        return;
    }

    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    QObject* root = handler->window(handler->windowKeys().first())->rootWindow();
    auto* window = qobject_cast<QQuickWindow*>(root);
    ASSERT_NE(window, nullptr);
    // The fresh data folder's agreement first, then the monitoring view.
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "licenseAgreementView"); }));
    handler->Request(CorvaneViewerDefine::MakeViewerRequest(CorvaneViewerDefine::ViewerRequest::ShowMonitoringView));
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "monitoringView"); }));
    EXPECT_TRUE(waitFor([&] { return visibleItem(root, "viewingGrid"); }));
    EXPECT_TRUE(saveScreenshot(root, QStringLiteral("main_window_1280x800")));

    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->geometry()))
        << "window " << window->x() << "," << window->y() << " " << window->width() << "x" << window->height()
        << " on a screen of " << screen.width() << "x" << screen.height();
    EXPECT_LE(window->minimumWidth(), screen.width());
    EXPECT_LE(window->minimumHeight(), screen.height());
    // Each of these ends inside the window.
    for (const char* name : {"headerCloseButton", "shortcutDeviceRegisterButton", "viewingGrid"}) {
        QQuickItem* item = findItem(root, name);
        if (!item)
            continue;
        const QRectF onWindow = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        EXPECT_LE(onWindow.right(), window->width()) << name;
        EXPECT_LE(onWindow.bottom(), window->height()) << name;
    }
    EXPECT_NE(findItem(root, "headerCloseButton"), nullptr);

    handler->exitProgram(false);
    waitFor([&] { return handler->windowCount() == 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
