#pragma once

// The text keys by which the rule editor's pickers name their items, and
// the rule items made from them. A key's form depends on the trigger type
// or action name:
//   "AlarmInput", "Alarm output"   device "_" alarm
//   "NetworkAlarmInput"            device "_" channel "_" alarm
//   device system triggers         device
//   "E-mail"                       user id (kept in deviceID)
//   every other name               device "_" channel

#include <Records/EventRuleItemRecord.h>

#include <QString>
#include <QStringList>

namespace Corvane::Viewer {

class EventRuleSelectionKey
{
public:
    static const QStringList& deviceSystemTriggers();
    static bool isDeviceSystemTrigger(const QString& name);

    static Core::EventRuleItemRecord toItem(const QString& name, const QString& key);
    static QString toKey(const QString& name, const Core::EventRuleItemRecord& item);
};

} // namespace Corvane::Viewer
