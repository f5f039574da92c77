#include "GridQmlFixture.h"

#include <QQmlContext>

#include "DecoderManager/DecoderManager.h"
#include "Player/CorvaneMediaPlayer.h"
#include "ViewingGridRegistration.h"

#include <QCoreApplication>
#include <QTest>

namespace GridTest {

using namespace Corvane::Media;

void GridQml::SetUp()
{
    RegisterViewingGridTypes();
    // Every picture decoded, whatever the machine's load: once the load has
    // lasted the monitor's whole history, the overload protection keeps the
    // decoders to key frames, and a tile waiting for its picture sees none.
    DecoderManager::instance()->setOverloadProtection(false);
    link = std::make_shared<RecordingCoreLink>();
    CorvaneMediaPlayer::setCoreLink(link);
}

void GridQml::TearDown()
{
    closeWindow();
    CorvaneMediaPlayer::setCoreLink(nullptr);
}

void GridQml::closeWindow()
{
    // Closing tiles and popups hand objects to deleteLater; let them go
    // before the window and the engine.
    if (window)
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (engine)
        engine->collectGarbage();
    engine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid = nullptr;
}

void GridQml::load(int width, int height, const QString& extraQml)
{
    engine = std::make_unique<QQmlEngine>();
    for (const auto& [name, object] : contextObjects)
        engine->rootContext()->setContextProperty(name, object);
    QQmlComponent component(engine.get());
    const QString qml = QStringLiteral(R"(
        import QtQuick 2.15
        import QtQuick.Window 2.15
        import CorvaneMediaFramework 1.0
        Window {
            width: %1; height: %2; visible: true
            ViewingGrid { id: grid; objectName: "viewingGrid"; anchors.fill: parent
                          animationsEnabled: false; moveSensitivity: 0; panSensitivity: 0; focus: true }
            %3
        })")
                            .arg(width)
                            .arg(height)
                            .arg(extraQml);
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/GridTest.qml")));
    QObject* root = component.create();
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    window.reset(qobject_cast<QQuickWindow*>(root));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    grid = window->findChild<QQuickItem*>(QStringLiteral("viewingGrid"));
    ASSERT_NE(grid, nullptr);
    grid->forceActiveFocus();
}

QQuickItem* GridQml::item(const char* objectName) const
{
    return window->findChild<QQuickItem*>(QString::fromLatin1(objectName));
}

QQuickItem* GridQml::findItem(QQuickItem* root, const char* objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == QLatin1String(objectName))
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    return nullptr;
}

QVariant GridQml::callWith(const char* function, const std::vector<QVariant>& args) const
{
    QVariant ret;
    QVariant a[6];
    for (size_t i = 0; i < args.size() && i < 6; ++i)
        a[i] = args[i];
    bool ok = false;
    switch (args.size()) {
    case 0:
        ok = QMetaObject::invokeMethod(grid, function, Q_RETURN_ARG(QVariant, ret));
        break;
    case 1:
        ok = QMetaObject::invokeMethod(grid, function, Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, a[0]));
        break;
    case 2:
        ok = QMetaObject::invokeMethod(grid, function, Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, a[0]),
                                       Q_ARG(QVariant, a[1]));
        break;
    case 3:
        ok = QMetaObject::invokeMethod(grid, function, Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, a[0]),
                                       Q_ARG(QVariant, a[1]), Q_ARG(QVariant, a[2]));
        break;
    case 4:
        ok = QMetaObject::invokeMethod(grid, function, Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, a[0]),
                                       Q_ARG(QVariant, a[1]), Q_ARG(QVariant, a[2]), Q_ARG(QVariant, a[3]));
        break;
    default:
        ADD_FAILURE() << "too many arguments for " << function;
    }
    EXPECT_TRUE(ok) << "no QML function " << function << " taking " << args.size() << " arguments";
    return ret;
}

MediaLayoutViewModel* GridQml::layout() const
{
    return qobject_cast<MediaLayoutViewModel*>(grid->property("layout").value<QObject*>());
}

QList<QQuickItem*> GridQml::tiles() const
{
    QList<QQuickItem*> out;
    for (const QVariant& v : grid->property("gridItems").toList())
        if (auto* tile = qobject_cast<QQuickItem*>(v.value<QObject*>()))
            out << tile;
    return out;
}

QRect GridQml::cellsOf(QQuickItem* tile) const
{
    auto* m = qobject_cast<MediaLayoutItemViewModel*>(tile->property("itemModel").value<QObject*>());
    return m ? QRect(m->column(), m->row(), m->columnCount(), m->rowCount()) : QRect();
}

QPoint GridQml::cellCentre(int column, int row) const
{
    const double cw = grid->property("cellWidth").toDouble();
    const double ch = grid->property("cellHeight").toDouble();
    const double gx = grid->property("gridX").toDouble();
    const double gy = grid->property("gridY").toDouble();
    return QPoint(int(gx + (column + 0.5) * cw), int(gy + (row + 0.5) * ch));
}

void GridQml::fixView(double scale) const
{
    grid->setProperty("autoFit", false);
    grid->setProperty("gridX", 0.0);
    grid->setProperty("gridY", 0.0);
    grid->setProperty("gridScale", scale);
}

QString GridQml::lastMessage() const
{
    return grid->property("lastMessage").toString();
}

} // namespace GridTest
