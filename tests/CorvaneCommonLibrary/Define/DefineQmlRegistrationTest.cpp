// QML reads the shared enumerations through the names the start-up
// registers (under QT_QPA_PLATFORM=offscreen, like every test here).

#include "Define/DefineQmlRegistration.h"

#include <TestSupport.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DefineQmlRegistration, QmlReadsEveryRegisteredEnumeration)
{
    // The registration comes before the component is created, because the QML document looks up
    // its type names while it loads.
    CorvaneViewerDefine::RegisterDefineQmlTypes();
    QQmlEngine engine;
    QStringList warnings;
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            warnings << error.toString();
    });
    QQmlComponent component(&engine, QUrl::fromLocalFile(QString::fromStdString(
                                         CorvaneTest::SourceDir() + "/tests/CorvaneCommonLibrary/Define/DefineEnums.qml")));
    // A document that fails to load gives a null root, so its error text is reported here before
    // any property is read.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();

    // Each entry of checks is itself a list of three: a label, the value as QML sees it and the
    // number expected for it.
    const QVariantList checks = root->property("checks").toList();
    ASSERT_EQ(checks.size(), 22) << warnings.join(QLatin1Char('\n')).toStdString();
    for (const QVariant& check : checks) {
        const QVariantList line = check.toList();
        ASSERT_EQ(line.size(), 3);
        // A name QML cannot resolve arrives as an invalid QVariant. toInt() would turn that into 0
        // and match an enumerator whose number is 0, so validity is checked on its own.
        EXPECT_TRUE(line[1].isValid()) << line[0].toString().toStdString() << " is unknown to QML";
        EXPECT_EQ(line[1].toInt(), line[2].toInt()) << line[0].toString().toStdString();
    }
}

} // namespace
