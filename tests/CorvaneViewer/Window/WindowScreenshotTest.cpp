#include "MultiWindowHandler.h"
#include "WindowTestSupport.h"

#include "MultiWindow.h"
#include "ViewerRequest.h"

#include <gtest/gtest.h>

#include <QProcess>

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
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        // The X11 run loads D-Bus and Mesa's driver, which keep allocations
        // to the end of the process (the driver is unloaded before the leak
        // check can name it); the windows' own leaks are checked by the
        // offscreen tests.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("xvfb-run"),
                  {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1000x24"),
                   QCoreApplication::applicationFilePath(),
                   QStringLiteral("--gtest_filter=WindowScreenshot.AgreementAndMainWindow")});
        ASSERT_TRUE(run.waitForFinished(240000));
        const std::string output = run.readAll().toStdString();
        EXPECT_EQ(run.exitCode(), 0) << output;
        EXPECT_NE(output.find("[       OK ] WindowScreenshot.AgreementAndMainWindow"), std::string::npos) << output;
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
    EXPECT_TRUE(saveScreenshot(root, QStringLiteral("main_window")));

    handler->exitProgram(false);
    waitFor([&] { return handler->windowCount() == 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
