// The popup host's editors, offscreen: the sequence and web-page editors
// open on the host's signals and refuse what the checks refuse with their
// messages, the "There is no layout." message shows, and closeAll closes
// everything. Screenshots of both editors go to the screenshot folder.

#include "WindowTestSupport.h"

#include "CorvaneStyleRegistration.h"
#include "PopupParentWindow.h"
#include "WindowObjectRegistry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariant>

#include <string>

using namespace Corvane::Viewer;
using namespace WindowTest;

namespace {

QQuickWindow* popupWindow(const char* objectName)
{
    for (QWindow* window : QGuiApplication::allWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->objectName() == QLatin1String(objectName))
            return quick;
    }
    return nullptr;
}

bool click(QQuickItem* item)
{
    if (!item || !item->window())
        return false;
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

QString messageOf(QQuickWindow* window)
{
    QQuickItem* text = findItem(window, "messageDialogText");
    return text && text->isVisible() ? text->property("text").toString() : QString();
}

// The offscreen platform draws nothing to grab: the test runs itself again
// under Xvfb for the pictures.
void runUnderXvfb(const char* test)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    // D-Bus and Mesa keep allocations to the end of an X11 process; the
    // offscreen run checks the editors' own leaks.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                           QStringLiteral("-screen 0 1600x1000x24"),
                                           QCoreApplication::applicationFilePath(),
                                           QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    ASSERT_TRUE(run.waitForFinished(240000));
    const std::string output = run.readAll().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output;
    EXPECT_NE(output.find(std::string("[       OK ] ") + test), std::string::npos) << output;
}

} // namespace

TEST(PopupEditors, OpenCheckAndClose)
{
    const bool pictures = qgetenv("QT_QPA_PLATFORM") != "offscreen";
    RegisterCorvaneStyle();
    PopupParentWindow host;

    emit host.addNewSequence();
    QQuickWindow* sequence = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sequence = popupWindow("sequenceAddView")) && sequence->isVisible(); }));
    QQuickItem* name = findItem(sequence, "sequenceNameField");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(click(findItem(sequence, "sequenceAddViewOk")));
    EXPECT_TRUE(waitFor([&] { return messageOf(sequence) == QStringLiteral("Enter the name."); }));
    EXPECT_TRUE(sequence->isVisible());
    click(findItem(sequence, "messageDialogClose"));
    // The backquote is refused as it is typed.
    sequence->requestActivate();
    waitFor([&] { return sequence->isActive(); }, 5000);
    name->forceActiveFocus();
    for (const char key : std::string("To`ur"))
        QTest::keyClick(sequence, key);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("Tour"));
    EXPECT_EQ(WindowObjectRegistry::shared(QStringLiteral("sequenceAddViewModel"))->property("sequenceName").toString(),
              QStringLiteral("Tour"));
    if (pictures)
        EXPECT_TRUE(saveScreenshot(sequence, QStringLiteral("sequence_editor")));

    emit host.webPageAddView_Open(QStringLiteral("New Webpage"));
    QQuickWindow* webpage = nullptr;
    ASSERT_TRUE(waitFor([&] { return (webpage = popupWindow("webpageAddView")) && webpage->isVisible(); }));
    EXPECT_EQ(webpage->title(), QStringLiteral("New Webpage"));
    findItem(webpage, "webpageNameField")->setProperty("text", QStringLiteral("Wiki"));
    findItem(webpage, "webpageUrlField")->setProperty("text", QStringLiteral("http://user:pw@wiki.example/"));
    ASSERT_TRUE(click(findItem(webpage, "webpageAddViewOk")));
    EXPECT_TRUE(waitFor([&] { return messageOf(webpage) == QStringLiteral("Please check address."); }));
    click(findItem(webpage, "messageDialogClose"));
    findItem(webpage, "webpageUrlField")->setProperty("text", QStringLiteral("http://wiki.example/"));
    findItem(webpage, "webpageAuthBox")->setProperty("checked", true);
    findItem(webpage, "webpageIdField")->setProperty("text", QStringLiteral("viewer"));
    ASSERT_TRUE(click(findItem(webpage, "webpageAddViewOk")));
    EXPECT_TRUE(waitFor([&] { return messageOf(webpage) == QStringLiteral("Please enter password."); }));
    click(findItem(webpage, "messageDialogClose"));
    if (pictures)
        EXPECT_TRUE(saveScreenshot(webpage, QStringLiteral("webpage_editor")));

    emit host.openSequenceAddCancelDialog();
    QQuickWindow* noLayout = nullptr;
    ASSERT_TRUE(waitFor([&] { return (noLayout = popupWindow("noLayoutDialog")) && noLayout->isVisible(); }));
    EXPECT_EQ(findItem(noLayout, "noLayoutText")->property("text").toString(), QStringLiteral("There is no layout."));

    emit host.closeAll();
    EXPECT_TRUE(waitFor([&] { return !sequence->isVisible() && !webpage->isVisible() && !noLayout->isVisible(); }));
    if (!pictures)
        runUnderXvfb("PopupEditors.OpenCheckAndClose");
}
