#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QTest>

using namespace WindowTest;

// The dialog of a second instance: its message, and "Close" closes it (the
// program then leaves its event loop).
TEST(AlreadyRunningDialogTest, ShowsTheMessageAndCloses)
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Qml/View/AlreadyRunningDialog.qml")));
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* dialog = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return dialog->isExposed(); }));

    QQuickItem* message = findItem(dialog, "alreadyRunningMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(QQmlProperty::read(message, QStringLiteral("text")).toString(),
              QStringLiteral("Corvane Viewer is already running. Do you want to shut down and run again?"));
    QQuickItem* close = findItem(dialog, "alreadyRunningCloseButton");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier,
                      close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
    EXPECT_TRUE(waitFor([&] { return !dialog->isVisible(); }));
}
