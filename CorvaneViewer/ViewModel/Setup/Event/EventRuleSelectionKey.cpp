/*
 * Translates both ways between a picker's text key and a rule item. The name decides which id
 * fields and which of the isAlarm, isDevice and isChannel flags apply, so toItem and toKey must be
 * given the same name for a key to survive the round trip. Ids are told apart by position between
 * underscores, so an id must not contain one itself.
 */
#include "EventRuleSelectionKey.h"

namespace Corvane::Viewer {

namespace {

bool IsAlarmName(const QString& name)
{
    return name == QLatin1String("AlarmInput") || name == QLatin1String("NetworkAlarmInput") ||
           name == QLatin1String("Alarm output");
}

} // namespace

const QStringList& EventRuleSelectionKey::deviceSystemTriggers()
{
    static const QStringList names = {QStringLiteral("DevicePowerStatus"),        QStringLiteral("DeviceFanStatus"),
                                      QStringLiteral("DeviceStorageStatus"),      QStringLiteral("DeviceRecordingStatus"),
                                      QStringLiteral("DeviceSystemStatus"),       QStringLiteral("Firmware"),
                                      QStringLiteral("Overload"),                 QStringLiteral("DeviceSystemConnected"),
                                      QStringLiteral("DeviceSystemDisconnected")};
    return names;
}

// The match is exact and case-sensitive; a name that misses falls through to the channel form in
// toItem and toKey.
bool EventRuleSelectionKey::isDeviceSystemTrigger(const QString& name)
{
    return deviceSystemTriggers().contains(name);
}

Core::EventRuleItemRecord EventRuleSelectionKey::toItem(const QString& name, const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('_'));
    Core::EventRuleItemRecord item;
    // Splitting always yields at least one part, so an empty key gives an item with an empty
    // deviceID.
    if (!parts.isEmpty())
        item.deviceID = parts.at(0).toStdString();
    if (IsAlarmName(name)) {
        item.isAlarm = true;
        // The number of parts picks the form here, not the name: "d1_a2" gives device d1 and alarm
        // a2, while "d1_c3_a2" also sets channel c3.
        if (parts.size() == 2) {
            item.alarmID = parts.at(1).toStdString();
        } else if (parts.size() >= 3) {
            item.channelID = parts.at(1).toStdString();
            item.alarmID = parts.at(2).toStdString();
        }
    } else if (isDeviceSystemTrigger(name)) {
        item.isDevice = true;
    } else if (name == QLatin1String("E-mail")) {
        item.isAlarm = true;
    } else {
        item.isChannel = true;
        // A key without an underscore leaves channelID at its default, though the item is still
        // marked as a channel.
        if (parts.size() >= 2)
            item.channelID = parts.at(1).toStdString();
    }
    return item;
}

QString EventRuleSelectionKey::toKey(const QString& name, const Core::EventRuleItemRecord& item)
{
    QString key = QString::fromStdString(item.deviceID);
    // The channel is left out of this form, so an item with device d1, channel c3 and alarm a2
    // becomes "d1_a2".
    if (name == QLatin1String("AlarmInput") || name == QLatin1String("Alarm output"))
        key += QLatin1Char('_') + QString::fromStdString(item.alarmID);
    else if (name == QLatin1String("NetworkAlarmInput"))
        key += QLatin1Char('_') + QString::fromStdString(item.channelID) + QLatin1Char('_') +
               QString::fromStdString(item.alarmID);
    else if (!isDeviceSystemTrigger(name) && name != QLatin1String("E-mail"))
        key += QLatin1Char('_') + QString::fromStdString(item.channelID);
    return key;
}

} // namespace Corvane::Viewer
