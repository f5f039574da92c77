// The set-up host's root document opens the set-up window on the signals
// every viewer window sends it, and hides it with the rest of the set-up.

#include <CorvaneStyleRegistration.h>
#include <SetupMenuRegistration.h>
#include <SetupDeviceRegistration.h>
#include <SetupTreeRegistration.h>

#include <QCoreServiceManager.h>
#include <TestSupport.h>

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The signals of the set-up host that the root document listens to.
class SetupSignals : public QObject
{
    Q_OBJECT

signals:
    void setupMainView_SetSetupVisible(bool visible);
    void setupMainView_GotoHome();
    void setupMainView_GotoSetup(int menu = 0);
    void setupMainView_SelectAddDevice();
    void setupMainView_openP2p();
    void closeAll();
    void initializeTree();
};

// Gives the loader and its bindings ten turns of the event loop. A turn ends early when nothing is
// pending and otherwise after about 10 ms, so the whole takes roughly 100 ms at most. No condition
// is waited for: what a check reads next must have settled by then.
void Pump()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(SetupParent, OpensTheSetupWindowOnTheHostsSignals)
{
    ASSERT_NE(QCoreServiceManager::Instance(), nullptr);
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupMenuTypes();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterSetupDeviceTypes();
    // Outlives the engine, being declared before it, so the root document never listens to a
    // destroyed object.
    SetupSignals service;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.rootContext()->setContextProperty(QStringLiteral("setupService"), &service);
    engine.load(QUrl::fromLocalFile(QString::fromStdString(CorvaneTest::SourceDir()) +
                                    QStringLiteral("/CorvaneViewer/Qml/View/SetupParent.qml")));
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    QObject* root = engine.rootObjects().first();
    auto* loader = root->findChild<QObject*>(QStringLiteral("setupMainViewLoader"));
    ASSERT_NE(loader, nullptr);
    // The loader starts inactive: no set-up window exists until a signal asks for one.
    EXPECT_FALSE(loader->property("active").toBool());

    emit service.setupMainView_GotoSetup(0);
    Pump();
    // The loader's item is null until it has been activated, so this also proves that the signal
    // created the window.
    auto* window = qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->property("currentPage").toInt(), 0);
    EXPECT_FALSE(window->property("homeShown").toBool());

    emit service.setupMainView_SetSetupVisible(false);
    Pump();
    EXPECT_FALSE(window->isVisible());

    emit service.setupMainView_GotoHome();
    Pump();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->property("homeShown").toBool());

    emit service.closeAll();
    Pump();
    // The pointer taken after the first signal is still used here, so hiding, going home and
    // closing must all keep the same window and only change its visibility.
    EXPECT_FALSE(window->isVisible());
}

} // namespace

#include "SetupParentTest.moc"
