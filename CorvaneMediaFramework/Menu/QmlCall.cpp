/*
 * Calls a function written in QML by its name, after checking that the target has it with that
 * number of arguments. Such a function, when its parameters carry no types, appears in the
 * meta-object as a method with QVariant parameters, and both functions here rely on that.
 */
#include "QmlCall.h"

#include <QByteArray>
#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>

namespace Corvane::Media {

bool HasQmlFunction(const QObject* target, const char* name, int arguments)
{
    if (!target)
        return false;
    // Built without spaces, as indexOfMethod() expects a normalized signature: "open" with 2
    // arguments gives "open(QVariant,QVariant)", with 0 "open()".
    QByteArray signature(name);
    signature += '(';
    for (int i = 0; i < arguments; ++i)
        signature += i == 0 ? "QVariant" : ",QVariant";
    signature += ')';
    return target->metaObject()->indexOfMethod(signature.constData()) >= 0;
}

bool CallQmlFunction(QObject* target, const char* name, const QVariantList& args, QVariant* result)
{
    // Four is the size of the array below and the longest call in the switch.
    if (!target || args.size() > 4 || !HasQmlFunction(target, name, args.size())) {
        qWarning() << "[Menu] no QML function" << name << "taking" << args.size() << "arguments on" << target;
        return false;
    }
    QVariant a[4];
    for (int i = 0; i < args.size(); ++i)
        a[i] = args.at(i);
    QVariant returned;
    bool ok = false;
    switch (args.size()) {
    case 0:
        ok = QMetaObject::invokeMethod(target, name, Q_RETURN_ARG(QVariant, returned));
        break;
    case 1:
        ok = QMetaObject::invokeMethod(target, name, Q_RETURN_ARG(QVariant, returned), Q_ARG(QVariant, a[0]));
        break;
    case 2:
        ok = QMetaObject::invokeMethod(target, name, Q_RETURN_ARG(QVariant, returned), Q_ARG(QVariant, a[0]),
                                       Q_ARG(QVariant, a[1]));
        break;
    case 3:
        ok = QMetaObject::invokeMethod(target, name, Q_RETURN_ARG(QVariant, returned), Q_ARG(QVariant, a[0]),
                                       Q_ARG(QVariant, a[1]), Q_ARG(QVariant, a[2]));
        break;
    // Exactly four arguments, since more were turned away above.
    default:
        ok = QMetaObject::invokeMethod(target, name, Q_RETURN_ARG(QVariant, returned), Q_ARG(QVariant, a[0]),
                                       Q_ARG(QVariant, a[1]), Q_ARG(QVariant, a[2]), Q_ARG(QVariant, a[3]));
        break;
    }
    // After an early return the caller's result is left untouched.
    if (result)
        *result = returned;
    return ok;
}

} // namespace Corvane::Media
