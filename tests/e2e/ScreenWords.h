#pragma once
// Words, not keys: the texts a window shows that read as a lookup key of
// the interface catalogue instead of as English words (lowerCamel
// "exportVideo", joined "AlertAlarm", dotted "SystemEvent.HDDFull", "id_").

#include "HookClient.h"

#include <QString>
#include <QStringList>

namespace CorvaneTest {

// Whether a shown text has the shape of a lookup key. What a person typed
// or a device named is not judged here: the check leaves out the contents
// of text fields.
bool LooksLikeKey(const QString& text);

// Every key-shaped text of every shown window, each as
// "<window>/<item>: <text>"; window titles included.
QStringList KeysShown(HookClient& hook);

} // namespace CorvaneTest
