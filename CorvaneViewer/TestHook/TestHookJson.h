#pragma once

#include <QJsonValue>
#include <QVariant>

namespace Corvane::TestHook {

// What a property or a method's result looks like to the test: numbers,
// strings, lists and maps as themselves, an object as its object name and
// class, colours as "#aarrggbb", geometry as {x, y, width, height}.
QJsonValue toJson(const QVariant& value);

// A command's argument as the given meta type, when it converts.
QVariant fromJson(const QJsonValue& value, int metaType);

} // namespace Corvane::TestHook
