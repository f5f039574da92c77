// The popup host's editors, offscreen: the sequence and web-page editors
// open on the host's signals and refuse what the checks refuse with their
// messages, the "There is no layout." message shows, and closeAll closes
// everything. Screenshots of both editors go to the screenshot folder.

#include "WindowTestSupport.h"

#include "CorvaneStyleRegistration.h"
#include "PopupParentWindow.h"
#include "WindowObjectRegistry.h"

#include <QuickScreens.h>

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
    if (pictures) {
        EXPECT_TRUE(saveScreenshot(sequence, QStringLiteral("sequence_editor")));
    }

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
    if (pictures) {
        EXPECT_TRUE(saveScreenshot(webpage, QStringLiteral("webpage_editor")));
    }

    emit host.openSequenceAddCancelDialog();
    QQuickWindow* noLayout = nullptr;
    ASSERT_TRUE(waitFor([&] { return (noLayout = popupWindow("noLayoutDialog")) && noLayout->isVisible(); }));
    EXPECT_EQ(findItem(noLayout, "noLayoutText")->property("text").toString(), QStringLiteral("There is no layout."));

    emit host.closeAll();
    EXPECT_TRUE(waitFor([&] { return !sequence->isVisible() && !webpage->isVisible() && !noLayout->isVisible(); }));
    if (!pictures)
        CorvaneTest::RunThisTestUnderXvfb("PopupEditors.OpenCheckAndClose");
}
