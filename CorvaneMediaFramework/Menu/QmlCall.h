#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>

namespace Corvane::Media {

// Calls the QML function `name` of `target` with up to four arguments
// (QML functions take and give QVariant). False, with a warning naming the
// function, when the target is null or has no such function: a menu entry
// that names a function its screen lacks is a fault to be seen, not
// skipped.
bool CallQmlFunction(QObject* target, const char* name, const QVariantList& args = {}, QVariant* result = nullptr);

// Whether `target` has a QML function `name` taking `arguments` values.
bool HasQmlFunction(const QObject* target, const char* name, int arguments);

} // namespace Corvane::Media
