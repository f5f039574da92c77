#include "TestHookCommands.h"

#include "TestHookCellWatch.h"
#include "TestHookEvents.h"
#include "TestHookFileDialog.h"
#include "TestHookItemFinder.h"
#include "TestHookJson.h"
#include "TestHookSignals.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QMetaMethod>
#include <QModelIndex>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QPixmap>
#include <QPointF>
#include <QQuickWindow>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace Corvane::TestHook {

namespace {

QJsonObject failure(const QString& error)
{
    return {{"ok", false}, {"error", error}};
}

QJsonObject rectJson(const QRectF& rect)
{
    return {{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

struct Target
{
    QQuickWindow* window = nullptr;
    QObject* object = nullptr;
};

Target target(const QJsonObject& command, QString* error)
{
    if (command.contains(QStringLiteral("name"))) {
        const TestHookItemFinder::Match match = TestHookItemFinder::find(command, error);
        return {match.window, match.object};
    }
    QQuickWindow* window = TestHookItemFinder::window(command, error);
    if (!window)
        return {};
    if (!command.contains(QStringLiteral("context")))
        return {window, window};
    const QString name = command.value(QStringLiteral("context")).toString();
    QQmlContext* context = qmlContext(window);
    if (!context && window->contentItem())
        context = qmlContext(window->contentItem());
    if (!context) {
        *error = QStringLiteral("the window has no QML context");
        return {};
    }
    QObject* object = context->contextProperty(name).value<QObject*>();
    if (!object)
        *error = QStringLiteral("no context object %1").arg(name);
    return {window, object};
}

// The window position of a point of an item: "x"/"y" in the item's
// coordinates, its centre by default.
bool scenePoint(const QJsonObject& command, QObject* object, QPoint* point, QString* error)
{
    QQuickItem* item = TestHookItemFinder::visualItem(object);
    if (!item || !item->window()) {
        *error = QStringLiteral("%1 is not shown in a window").arg(object->objectName());
        return false;
    }
    if (!item->isVisible()) {
        *error = QStringLiteral("%1 is not visible").arg(object->objectName());
        return false;
    }
    const QPointF local(command.value(QStringLiteral("x")).toDouble(item->width() / 2),
                        command.value(QStringLiteral("y")).toDouble(item->height() / 2));
    *point = item->mapToScene(local).toPoint();
    return true;
}

QJsonObject windows()
{
    QJsonArray list;
    const QList<QQuickWindow*> all = TestHookItemFinder::windows();
    for (int index = 0; index < all.size(); ++index) {
        QQuickWindow* window = all.at(index);
        list.append(QJsonObject{{"index", index},
                                {"objectName", window->objectName()},
                                {"title", window->title()},
                                {"className", QString::fromLatin1(window->metaObject()->className())},
                                {"visible", window->isVisible()},
                                {"active", window->isActive()},
                                {"geometry", rectJson(window->geometry())}});
    }
    return {{"ok", true}, {"windows", list}};
}

QJsonObject find(const QJsonObject& command)
{
    QString error;
    const TestHookItemFinder::Match match = TestHookItemFinder::find(command, &error);
    if (!match.object)
        return {{"ok", true}, {"found", false}, {"error", error}};
    QJsonObject reply{{"ok", true},
                      {"found", true},
                      {"className", QString::fromLatin1(match.object->metaObject()->className())},
                      {"window", TestHookItemFinder::windows().indexOf(match.window)}};
    if (QQuickItem* item = TestHookItemFinder::visualItem(match.object)) {
        reply.insert("visible", item->isVisible());
        reply.insert("enabled", item->isEnabled());
        reply.insert("geometry", rectJson(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))));
    }
    return reply;
}

QJsonObject names(const QJsonObject& command)
{
    QString error;
    const Target root = target(command, &error);
    if (!root.object)
        return failure(error);
    QSet<QString> seen;
    QJsonArray list;
    for (QObject* object : TestHookItemFinder::descendants(root.object)) {
        const QString name = object->objectName();
        QQuickItem* item = TestHookItemFinder::visualItem(object);
        if (name.isEmpty() || seen.contains(name) || (item && !item->isVisible()))
            continue;
        seen.insert(name);
        list.append(name);
    }
    return {{"ok", true}, {"names", list}};
}

// The shown text items below the target (a window without "name") whose
// text holds "contains": each with its class, its object name (may be
// empty), its text and its textFormat (-1 for items without one, which
// show plain text only).
QJsonObject texts(const QJsonObject& command)
{
    QString error;
    const Target root = target(command, &error);
    if (!root.object)
        return failure(error);
    const QString part = command.value(QStringLiteral("contains")).toString();
    QJsonArray list;
    for (QObject* object : TestHookItemFinder::descendants(root.object)) {
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item || !item->isVisible())
            continue;
        const QVariant text = object->property("text");
        if (text.userType() != QMetaType::QString || !text.toString().contains(part))
            continue;
        const QVariant format = object->property("textFormat");
        list.append(QJsonObject{{"class", QString::fromLatin1(object->metaObject()->className())},
                                {"name", object->objectName()},
                                {"text", text.toString()},
                                {"textFormat", format.isValid() ? format.toInt() : -1}});
    }
    return {{"ok", true}, {"texts", list}};
}

// Follows "on": "a.b" (object-valued properties) from the target; the
// target itself without it.
QObject* followOn(const QJsonObject& command, QObject* object, QString* error)
{
    const QString on = command.value(QStringLiteral("on")).toString();
    if (on.isEmpty())
        return object;
    for (const QString& part : on.split(QLatin1Char('.'))) {
        QQmlProperty property(object, part);
        if (!property.isValid()) {
            *error = QStringLiteral("%1 has no property %2").arg(object->objectName(), part);
            return nullptr;
        }
        object = property.read().value<QObject*>();
        if (!object) {
            *error = QStringLiteral("%1 is null").arg(on);
            return nullptr;
        }
    }
    return object;
}

// One cell of a table model: its size and the value of a role (by name,
// "display" by default) at row and column.
QJsonObject cell(const QJsonObject& command)
{
    QString error;
    const Target found = target(command, &error);
    QObject* object = found.object ? followOn(command, found.object, &error) : nullptr;
    if (!object)
        return failure(error);
    const auto* model = qobject_cast<QAbstractItemModel*>(object);
    if (!model)
        return failure(QStringLiteral("%1 is not a model").arg(object->objectName()));
    QJsonObject reply{{"ok", true}, {"rows", model->rowCount()}, {"columns", model->columnCount()}};
    const int row = command.value(QStringLiteral("row")).toInt(-1);
    const int column = command.value(QStringLiteral("column")).toInt(0);
    if (row < 0)
        return reply;
    const QByteArray roleName = command.value(QStringLiteral("role")).toString(QStringLiteral("display")).toUtf8();
    const int role = model->roleNames().key(roleName, -1);
    if (role < 0)
        return failure(QStringLiteral("no role %1").arg(QString::fromUtf8(roleName)));
    const QModelIndex index = model->index(row, column);
    if (!index.isValid())
        return failure(QStringLiteral("no cell %1,%2").arg(row).arg(column));
    reply.insert("value", toJson(model->data(index, role)));
    return reply;
}

QJsonObject watchCells(const QJsonObject& command)
{
    QString error;
    const Target found = target(command, &error);
    QObject* object = found.object ? followOn(command, found.object, &error) : nullptr;
    if (!object)
        return failure(error);
    auto* model = qobject_cast<QAbstractItemModel*>(object);
    if (!model)
        return failure(QStringLiteral("%1 is not a model").arg(object->objectName()));
    return TestHookCellWatch::start(model, command.value(QStringLiteral("column")).toInt(0),
                                    command.value(QStringLiteral("role")).toString(QStringLiteral("display")).toUtf8());
}

QJsonObject getOne(const QJsonObject& command)
{
    QString error;
    const Target found = target(command, &error);
    if (!found.object)
        return failure(error);
    // "a.b.c": each part but the last names an object-valued property.
    const QStringList path = command.value(QStringLiteral("property")).toString().split(QLatin1Char('.'));
    QObject* holder = found.object;
    QVariant value;
    for (int part = 0; part < path.size(); ++part) {
        if (!holder)
            return failure(QStringLiteral("%1 is null").arg(path.mid(0, part).join(QLatin1Char('.'))));
        QQmlProperty property(holder, path.at(part));
        if (!property.isValid())
            return failure(QStringLiteral("%1 has no property %2").arg(holder->objectName(), path.at(part)));
        value = property.read();
        holder = value.value<QObject*>();
    }
    return {{"ok", true}, {"value", toJson(value)}};
}

// With "indices": the property of each of those matches of the name, read
// in one go (one value per index, null where it cannot be read), so that
// a test compares the tiles of a wall at one moment.
QJsonObject get(const QJsonObject& command)
{
    if (!command.contains(QStringLiteral("indices")))
        return getOne(command);
    QJsonArray values;
    for (const QJsonValue& index : command.value(QStringLiteral("indices")).toArray()) {
        QJsonObject one = command;
        one.remove(QStringLiteral("indices"));
        one.insert(QStringLiteral("index"), index);
        const QJsonObject read = getOne(one);
        values.append(read.value(QStringLiteral("ok")).toBool() ? read.value(QStringLiteral("value")) : QJsonValue());
    }
    return {{"ok", true}, {"values", values}};
}

// The display texts of a table model held by an object's property: a table
// shows only its visible rows as items, so the test reads the model itself.
QJsonObject cells(const QJsonObject& command)
{
    QString error;
    const Target found = target(command, &error);
    if (!found.object)
        return failure(error);
    const QString name = command.value(QStringLiteral("property")).toString(QStringLiteral("model"));
    QQmlProperty property(found.object, name);
    if (!property.isValid())
        return failure(QStringLiteral("%1 has no property %2").arg(found.object->objectName(), name));
    auto* model = qobject_cast<QAbstractItemModel*>(property.read().value<QObject*>());
    if (!model)
        return failure(QStringLiteral("%1.%2 is not a model").arg(found.object->objectName(), name));
    const int limit = command.value(QStringLiteral("rows")).toInt(200);
    QJsonArray rows;
    for (int row = 0; row < std::min(limit, model->rowCount()); ++row) {
        QJsonArray texts;
        for (int column = 0; column < model->columnCount(); ++column)
            texts.append(model->data(model->index(row, column)).toString());
        rows.append(texts);
    }
    return {{"ok", true}, {"rowCount", model->rowCount()}, {"rows", rows}};
}

QJsonObject set(const QJsonObject& command)
{
    QString error;
    const Target found = target(command, &error);
    if (!found.object)
        return failure(error);
    const QString name = command.value(QStringLiteral("property")).toString();
    QQmlProperty property(found.object, name);
    if (!property.isValid())
        return failure(QStringLiteral("%1 has no property %2").arg(found.object->objectName(), name));
    const QVariant value = fromJson(command.value(QStringLiteral("value")), property.propertyType());
    if (!value.isValid() || !property.write(value))
        return failure(QStringLiteral("%1.%2 did not take the value").arg(found.object->objectName(), name));
    return {{"ok", true}};
}

QJsonObject invoke(const QJsonObject& command)
{
    QString error;
    Target found = target(command, &error);
    if (found.object)
        found.object = followOn(command, found.object, &error);
    if (!found.object)
        return failure(error);
    const QByteArray name = command.value(QStringLiteral("method")).toString().toLatin1();
    const QJsonArray args = command.value(QStringLiteral("args")).toArray();
    constexpr int kMaxArgs = 10;
    if (args.size() > kMaxArgs)
        return failure(QStringLiteral("more than %1 arguments").arg(kMaxArgs));
    const QMetaObject* meta = found.object->metaObject();
    for (int index = meta->methodCount() - 1; index >= 0; --index) {
        const QMetaMethod method = meta->method(index);
        if (method.name() != name || method.parameterCount() != args.size())
            continue;
        const QList<QByteArray> parameterTypes = method.parameterTypes();
        std::array<QVariant, kMaxArgs> values;
        std::array<QGenericArgument, kMaxArgs> generic;
        for (int arg = 0; arg < args.size(); ++arg) {
            values[arg] = fromJson(args.at(arg), method.parameterType(arg));
            if (!values[arg].isValid())
                return failure(QStringLiteral("argument %1 of %2 does not convert").arg(arg).arg(QString::fromLatin1(name)));
            generic[arg] = QGenericArgument(parameterTypes.at(arg).constData(), values[arg].constData());
        }
        QVariant result;
        QGenericReturnArgument returned;
        if (method.returnType() == QMetaType::QVariant) {
            // QML functions: the result is a QVariant itself.
            returned = QGenericReturnArgument("QVariant", &result);
        } else if (method.returnType() != QMetaType::Void && method.returnType() != QMetaType::UnknownType) {
            result = QVariant(method.returnType(), nullptr);
            returned = QGenericReturnArgument(method.typeName(), result.data());
        }
        if (!method.invoke(found.object, Qt::DirectConnection, returned, generic[0], generic[1], generic[2],
                           generic[3], generic[4], generic[5], generic[6], generic[7], generic[8], generic[9]))
            return failure(QStringLiteral("%1 could not be called").arg(QString::fromLatin1(method.methodSignature())));
        return {{"ok", true}, {"value", toJson(result)}};
    }
    return failure(QStringLiteral("%1 has no method %2 with %3 arguments")
                       .arg(found.object->objectName(), QString::fromLatin1(name))
                       .arg(args.size()));
}

// Lets `window` draw one more frame (bounded), so that what was opened or
// moved just before, such as a menu whose items are laid out when the window
// is next polished, is where it will be when the operator clicks it.
void settle(QQuickWindow* window)
{
    if (!window || !window->isExposed())
        return;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    window->update();
    bound.start(2000);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Scrolls every flickable around `item` (innermost first) whose view the
// item's centre lies outside of, as the operator scrolls a list before
// clicking one of its rows: a click there would land on whatever is drawn
// over the clipped row instead.
void scrollIntoView(QQuickItem* item)
{
    for (QQuickItem* outer = item->parentItem(); outer; outer = outer->parentItem()) {
        if (!outer->inherits("QQuickFlickable"))
            continue;
        const qreal centre = item->mapToItem(outer, QPointF(0, item->height() / 2)).y();
        if (centre >= 0 && centre < outer->height())
            continue;
        const qreal contentY = outer->property("contentY").toReal();
        const qreal last = std::max<qreal>(0, outer->property("contentHeight").toReal() - outer->height());
        const qreal wanted = contentY + centre - outer->height() / 2;
        outer->setProperty("contentY", std::clamp<qreal>(wanted, 0, last));
    }
}

// "modifiers": "ctrl", "shift", "alt" or a list of them; none by default.
Qt::KeyboardModifiers modifiers(const QJsonObject& command)
{
    const QJsonValue given = command.value(QStringLiteral("modifiers"));
    const QJsonArray names = given.isArray() ? given.toArray() : QJsonArray{given};
    Qt::KeyboardModifiers held = Qt::NoModifier;
    for (const QJsonValue& name : names) {
        const QString key = name.toString().toLower();
        if (key == QLatin1String("ctrl"))
            held |= Qt::ControlModifier;
        else if (key == QLatin1String("shift"))
            held |= Qt::ShiftModifier;
        else if (key == QLatin1String("alt"))
            held |= Qt::AltModifier;
    }
    return held;
}

QJsonObject click(const QJsonObject& command)
{
    QString error;
    TestHookItemFinder::Match match = TestHookItemFinder::find(command, &error);
    if (!match.object)
        return failure(error);
    if (QQuickItem* item = TestHookItemFinder::visualItem(match.object)) {
        scrollIntoView(item);
        settle(item->window());
        // Settling runs the event loop, where a view can make its delegates
        // anew or give one to another row: the click goes to the object the
        // command names now.
        match = TestHookItemFinder::find(command, &error);
        if (!match.object)
            return failure(error);
    }
    QPoint point;
    if (!scenePoint(command, match.object, &point, &error))
        return failure(error);
    QQuickWindow* window = TestHookItemFinder::visualItem(match.object)->window();
    const Qt::MouseButton button =
        command.value(QStringLiteral("button")).toString() == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton;
    const Qt::KeyboardModifiers held = modifiers(command);
    if (command.value(QStringLiteral("double")).toBool())
        QTest::mouseDClick(window, button, held, point);
    else
        QTest::mouseClick(window, button, held, point);
    return {{"ok", true}, {"x", point.x()}, {"y", point.y()}};
}

// Turns the mouse wheel over an item ("x"/"y" as for a click): "angle" in
// eighths of a degree, 120 per notch, positive away from the user.
QJsonObject wheel(const QJsonObject& command)
{
    QString error;
    const TestHookItemFinder::Match match = TestHookItemFinder::find(command, &error);
    if (!match.object)
        return failure(error);
    QPoint point;
    if (!scenePoint(command, match.object, &point, &error))
        return failure(error);
    QQuickWindow* window = TestHookItemFinder::visualItem(match.object)->window();
    const int angle = command.value(QStringLiteral("angle")).toInt(120);
    QTest::mouseMove(window, point);
    QWheelEvent event(QPointF(point), window->mapToGlobal(point), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers(command), Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(window, &event);
    return {{"ok", true}, {"accepted", event.isAccepted()}, {"x", point.x()}, {"y", point.y()}};
}

// Moves the pointer onto an item without a button held ("x"/"y" as for a
// click): what resting the mouse on it does.
QJsonObject hover(const QJsonObject& command)
{
    QString error;
    const TestHookItemFinder::Match match = TestHookItemFinder::find(command, &error);
    if (!match.object)
        return failure(error);
    QPoint point;
    if (!scenePoint(command, match.object, &point, &error))
        return failure(error);
    QQuickWindow* window = TestHookItemFinder::visualItem(match.object)->window();
    QTest::mouseMove(window, point);
    return {{"ok", true}, {"x", point.x()}, {"y", point.y()}};
}

QJsonObject drag(const QJsonObject& command)
{
    QString error;
    const TestHookItemFinder::Match match = TestHookItemFinder::find(command, &error);
    QPoint from;
    if (!match.object || !scenePoint(command, match.object, &from, &error))
        return failure(error);
    QQuickWindow* window = TestHookItemFinder::visualItem(match.object)->window();
    QPoint to = from + QPoint(command.value(QStringLiteral("dx")).toInt(), command.value(QStringLiteral("dy")).toInt());
    if (command.contains(QStringLiteral("to"))) {
        QJsonObject other{{"name", command.value(QStringLiteral("to"))}};
        // "toIndex", "toX", "toY" say where on the other item.
        for (const char* key : {"toIndex", "toX", "toY"}) {
            const QString given = QString::fromLatin1(key);
            if (command.contains(given))
                other.insert(given.mid(2).toLower(), command.value(given));
        }
        const TestHookItemFinder::Match end = TestHookItemFinder::find(other, &error);
        if (!end.object || !scenePoint(other, end.object, &to, &error))
            return failure(error);
    }
    const int steps = qBound(1, command.value(QStringLiteral("steps")).toInt(10), 100);
    const Qt::KeyboardModifiers held = modifiers(command);
    QTest::mousePress(window, Qt::LeftButton, held, from);
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(window, from + (to - from) * step / steps, 20);
    // "hold": milliseconds the button stays down at the end before it is
    // let go, as a hand stops before lifting (no fling).
    const int hold = qBound(0, command.value(QStringLiteral("hold")).toInt(0), 2000);
    if (hold > 0)
        QTest::qWait(hold);
    QTest::mouseRelease(window, Qt::LeftButton, held, to, 20);
    return {{"ok", true}, {"from", QJsonObject{{"x", from.x()}, {"y", from.y()}}},
            {"to", QJsonObject{{"x", to.x()}, {"y", to.y()}}}};
}

// The window that takes the key presses: the named item's, after it takes
// the focus, or the first visible one.
QQuickWindow* keyWindow(const QJsonObject& command, QObject** focused, QString* error)
{
    if (!command.contains(QStringLiteral("name")))
        return TestHookItemFinder::window(command, error);
    const TestHookItemFinder::Match match = TestHookItemFinder::find(command, error);
    QQuickItem* item = TestHookItemFinder::visualItem(match.object);
    if (!item || !item->window()) {
        if (error->isEmpty())
            *error = QStringLiteral("not shown in a window");
        return nullptr;
    }
    item->window()->requestActivate();
    item->forceActiveFocus(Qt::OtherFocusReason);
    if (!item->hasActiveFocus()) {
        *error = QStringLiteral("%1 does not take the focus").arg(match.object->objectName());
        return nullptr;
    }
    *focused = match.object;
    return item->window();
}

QJsonObject type(const QJsonObject& command)
{
    QString error;
    QObject* focused = nullptr;
    QQuickWindow* window = keyWindow(command, &focused, &error);
    if (!window)
        return failure(error);
    // One press and release per character, carrying the character as the
    // event's text (what text inputs insert).
    for (const QChar character : command.value(QStringLiteral("text")).toString()) {
        const char latin = character.toLatin1();
        const Qt::Key code = latin ? QTest::asciiToKey(latin) : Qt::Key_unknown;
        const Qt::KeyboardModifiers modifiers = character.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Click, window, code, QString(character), modifiers);
    }
    QJsonObject reply{{"ok", true}};
    if (focused && focused->property("text").isValid())
        reply.insert("text", focused->property("text").toString());
    return reply;
}

QJsonObject key(const QJsonObject& command)
{
    static const QHash<QString, Qt::Key> keys{{"Return", Qt::Key_Return},     {"Enter", Qt::Key_Enter},
                                              {"Tab", Qt::Key_Tab},           {"Escape", Qt::Key_Escape},
                                              {"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete},
                                              {"Space", Qt::Key_Space},         {"F2", Qt::Key_F2},
                                              {"Up", Qt::Key_Up},               {"Down", Qt::Key_Down},
                                              {"Left", Qt::Key_Left},           {"Right", Qt::Key_Right},
                                              {"Home", Qt::Key_Home},           {"End", Qt::Key_End},
                                              {"PageUp", Qt::Key_PageUp},       {"PageDown", Qt::Key_PageDown}};
    const QString name = command.value(QStringLiteral("key")).toString();
    // Besides those: "Ctrl+" and a letter, as the window's shortcuts take it.
    const bool ctrlLetter = name.size() == 6 && name.startsWith(QLatin1String("Ctrl+")) && name.at(5).isLetter()
        && name.at(5).unicode() < 128;
    if (!keys.contains(name) && !ctrlLetter)
        return failure(QStringLiteral("unknown key %1").arg(name));
    QString error;
    QObject* focused = nullptr;
    QQuickWindow* window = keyWindow(command, &focused, &error);
    if (!window)
        return failure(error);
    if (ctrlLetter)
        QTest::keyClick(window, static_cast<Qt::Key>(Qt::Key_A + (name.at(5).toUpper().unicode() - 'A')),
                        Qt::ControlModifier);
    else
        QTest::keyClick(window, keys.value(name));
    return {{"ok", true}};
}

QJsonObject grab(const QJsonObject& command)
{
    QString error;
    QQuickWindow* window = TestHookItemFinder::window(command, &error);
    if (!window)
        return failure(error);
    const QString path = command.value(QStringLiteral("path")).toString();
    if (!QFileInfo(path).isAbsolute() || !path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return failure(QStringLiteral("the path must be absolute and end in .png"));
    // A window shown a moment ago may not be on screen yet, and Qt Quick's
    // software renderer has no renderer to grab with until it is (the grab
    // then crashed inside Qt): wait for the window to be exposed.
    QElapsedTimer shown;
    shown.start();
    while (!window->isExposed() && shown.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window->isExposed())
        return failure(QStringLiteral("the window is not on screen"));
    QCoreApplication::processEvents();
    QImage image = window->grabWindow();
    // The software renderer on the offscreen platform gives no grab of its
    // own; the platform keeps what the window last showed.
    if (image.isNull() && window->screen())
        image = window->screen()->grabWindow(window->winId()).toImage();
    if (image.isNull())
        return failure(QStringLiteral("the window gave no picture"));
    // The fastest zlib level: a test may grab a window many times while it
    // waits for a picture to change, and the file stays lossless.
    if (!image.save(path, "PNG", 80))
        return failure(QStringLiteral("cannot write %1").arg(path));
    return {{"ok", true}, {"width", image.width()}, {"height", image.height()}};
}

} // namespace

QJsonObject TestHookCommands::run(const QJsonObject& command)
{
    using Handler = QJsonObject (*)(const QJsonObject&);
    static const QHash<QString, Handler> handlers{
        {"find", &find}, {"names", &names}, {"cell", &cell}, {"get", &get},   {"set", &set},   {"invoke", &invoke},
        {"cells", &cells}, {"watchCells", &watchCells}, {"texts", &texts},
        {"click", &click}, {"hover", &hover}, {"drag", &drag},   {"type", &type}, {"key", &key}, {"grab", &grab},
        {"wheel", &wheel},
        {"fileDialog", &TestHookFileDialog::run}};
    const QString name = command.value(QStringLiteral("cmd")).toString();
    if (name == QLatin1String("windows"))
        return windows();
    if (name == QLatin1String("unconnectedSignals"))
        return TestHookSignals::unconnected();
    if (name == QLatin1String("watched"))
        return TestHookCellWatch::since(command.value(QStringLiteral("watch")).toInt(),
                                        command.value(QStringLiteral("since")).toInt());
    if (name == QLatin1String("events"))
        return TestHookEvents::since(command.value(QStringLiteral("since")).toInt());
    const Handler handler = handlers.value(name);
    if (!handler)
        return failure(QStringLiteral("unknown command %1").arg(name));
    return handler(command);
}

} // namespace Corvane::TestHook
