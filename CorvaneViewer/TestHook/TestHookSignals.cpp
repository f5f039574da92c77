#include "TestHookSignals.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QThread>
#include <QUrl>

#include <cstring>
#include <map>
#include <utility>

// The signal spy hook of QtCore (what QtTest's signal dumper uses): called
// at the start of every emission, connected or not.
struct QSignalSpyCallbackSet
{
    typedef void (*BeginCallback)(QObject* caller, int signal_or_method_index, void** argv);
    typedef void (*EndCallback)(QObject* caller, int signal_or_method_index);
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
void Q_CORE_EXPORT qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callback_set);

namespace Corvane::TestHook {

namespace {

// QObject::isSignalConnected is protected; its address through a class of
// our own is not.
struct Peek : QObject
{
    static bool connected(const QObject* object, const QMetaMethod& signal)
    {
        using Test = bool (QObject::*)(const QMetaMethod&) const;
        const Test test = &Peek::isSignalConnected;
        return (object->*test)(signal);
    }
};

bool isQmlLevel(const QMetaObject* meta)
{
    const char* name = meta->className();
    return std::strstr(name, "_QMLTYPE_") || std::strstr(name, "_QML_");
}

// For one QML metaobject: the QML-declared signals by signal index (the
// numbering the hook reports), without the properties' change signals, as
// method indices and names. No QMetaMethod is kept: it points into the
// meta-object it came from, which goes when its type's last object does,
// while another of the same name can still emit.
struct Signal
{
    int methodIndex = -1;
    QByteArray name;
};
struct Declared
{
    QHash<int, Signal> bySignalIndex;
    QString type;
};

// By class name: a QML type's name ("Button_QMLTYPE_536") is its own for
// the whole run, while the address of a freed type's meta-object may be
// taken by another's.
const Declared& declaredOf(const QMetaObject* meta)
{
    static QHash<QByteArray, Declared> cache;
    const QByteArray key(meta->className());
    auto found = cache.find(key);
    if (found != cache.end())
        return *found;
    Declared declared;
    const QMetaObject* cpp = meta;
    while (cpp && isQmlLevel(cpp))
        cpp = cpp->superClass();
    QString type = QString::fromLatin1(meta->className());
    type = type.left(type.indexOf(QLatin1String("_QML")));
    declared.type = type;
    QSet<int> notifiers;
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (meta->property(i).hasNotifySignal())
            notifiers.insert(meta->property(i).notifySignalIndex());
    const int cppMethods = cpp ? cpp->methodCount() : 0;
    int signalIndex = 0;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        if (i >= cppMethods && !notifiers.contains(i)) {
            // A copy: the name points into the meta-object's own strings.
            const QByteArray name = method.name();
            declared.bySignalIndex.insert(signalIndex, Signal{i, QByteArray(name.constData(), name.size())});
        }
        ++signalIndex;
    }
    return *cache.insert(key, declared);
}

QMutex lock;
std::map<std::pair<QString, QString>, int>& seen()
{
    static std::map<std::pair<QString, QString>, int> emitted;
    return emitted;
}

// Documents of the program's own resources; Qt's own components (their
// controls' insides) are not the program's to wire.
bool programsOwn(QObject* object)
{
    const QQmlContext* context = qmlContext(object);
    if (!context)
        return false;
    const QUrl url = context->baseUrl();
    return url.scheme() == QLatin1String("qrc") && !url.path().startsWith(QLatin1String("/qt-project.org/"));
}

void onSignal(QObject* caller, int signalIndex, void**)
{
    // Also called while the program ends, after the application is gone.
    const QCoreApplication* application = QCoreApplication::instance();
    if (!caller || !application || QThread::currentThread() != application->thread())
        return;
    const QMetaObject* meta = caller->metaObject();
    if (!isQmlLevel(meta) || !programsOwn(caller))
        return;
    const Declared& declared = declaredOf(meta);
    const auto declaredSignal = declared.bySignalIndex.find(signalIndex);
    if (declaredSignal == declared.bySignalIndex.end() || declaredSignal->methodIndex >= meta->methodCount())
        return;
    // The caller's own meta-object's method, checked to be the one named.
    const QMetaMethod method = meta->method(declaredSignal->methodIndex);
    if (method.methodType() != QMetaMethod::Signal || method.name() != declaredSignal->name || Peek::connected(caller, method))
        return;
    QMutexLocker locker(&lock);
    ++seen()[{declared.type + QLatin1Char('.') + QString::fromLatin1(declaredSignal->name), caller->objectName()}];
}

QSignalSpyCallbackSet callbacks{&onSignal, nullptr, nullptr, nullptr};

} // namespace

void TestHookSignals::start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    qt_register_signal_spy_callbacks(&callbacks);
}

QJsonObject TestHookSignals::unconnected()
{
    QJsonArray list;
    QMutexLocker locker(&lock);
    for (const auto& [key, count] : seen())
        list.append(QJsonObject{{"signal", key.first}, {"object", key.second}, {"count", count}});
    return {{"ok", true}, {"signals", list}};
}

} // namespace Corvane::TestHook
