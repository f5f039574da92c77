// The hook's watch of QML signals: a component's own signal emitted with
// nobody connected is written down with its component and object; one its
// parent connects, a property's change signal and a C++ signal are not.

#include "TestHookSignals.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TestHookSignals, ListsTheComponentsSignalsNobodyHears)
{
    Corvane::TestHook::TestHookSignals::start();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\n"
                      "Item {\n"
                      "  property int level: 0\n"
                      "  Item { id: lonely; objectName: 'lonely'; signal unheard(int n); signal heard()\n"
                      "         function fire() { unheard(1); heard() } }\n"
                      "  Connections { target: lonely; function onHeard() { level = level + 1 } }\n"
                      "  function fire() { lonely.fire(); level = 5 }\n"
                      "}",
                      QUrl(QStringLiteral("qrc:/SignalsTest.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QMetaObject::invokeMethod(root.get(), "fire");
    EXPECT_EQ(root->property("level").toInt(), 5);

    int unheard = 0;
    for (const QJsonValue& entry : Corvane::TestHook::TestHookSignals::unconnected().value("signals").toArray()) {
        const QString signal = entry.toObject().value("signal").toString();
        EXPECT_FALSE(signal.endsWith(QLatin1String(".heard"))) << signal.toStdString();
        EXPECT_FALSE(signal.endsWith(QLatin1String(".levelChanged"))) << signal.toStdString();
        if (signal.endsWith(QLatin1String(".unheard"))) {
            ++unheard;
            EXPECT_EQ(entry.toObject().value("object").toString(), QStringLiteral("lonely"));
            EXPECT_EQ(entry.toObject().value("count").toInt(), 1);
        }
    }
    EXPECT_EQ(unheard, 1);
}

} // namespace
