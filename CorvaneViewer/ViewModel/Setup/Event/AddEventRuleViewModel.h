#pragma once

// The rule editor popup: loads one rule from the object cache (or prepares
// a new one), keeps what the screen chose (trigger types and their picks,
// actions and their picks, waiting time, schedule, alarm output duration)
// and sends the finished rule to the core. GUI thread only.
//
// Picks travel as selection keys (EventRuleSelectionKey); a rule naming
// devices, users or layouts that no longer exist keeps those keys.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <map>
#include <set>
#include <string>

class QCoreServiceManager;

namespace Corvane::Viewer {

class AddEventRuleViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ruleId READ ruleId WRITE setRuleId NOTIFY ruleIdChanged)
    Q_PROPERTY(QString ruleName READ ruleName WRITE setRuleName NOTIFY ruleNameChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(QString schedule READ schedule WRITE setSchedule NOTIFY scheduleChanged)
    Q_PROPERTY(QStringList addedEventList READ addedEventList NOTIFY addedEventListChanged)
    Q_PROPERTY(bool isFullTrigger READ isFullTrigger NOTIFY isFullTriggerChanged)
    Q_PROPERTY(bool isAvailableDuration READ isAvailableDuration NOTIFY isAvailableDurationChanged)
    Q_PROPERTY(QStringList remainingEventList READ remainingEventList NOTIFY remainingEventListChanged)
    Q_PROPERTY(QStringList addedActionList READ addedActionList NOTIFY addedActionListChanged)
    Q_PROPERTY(bool isFullAction READ isFullAction NOTIFY isFullActionChanged)
    Q_PROPERTY(QStringList exceptActionList READ exceptActionList NOTIFY exceptActionListChanged)

public:
    static constexpr int kMaxTriggers = 4;
    static constexpr int kWaitingTimeFrom = 2;
    static constexpr int kMaxActions = 4;
    static constexpr int kNewRuleWaitingTime = 4;

    // What the screen handed over for one trigger type or action.
    struct EventTreeEntry
    {
        bool isAll = false;
        std::set<QString> keys;
    };

    explicit AddEventRuleViewModel(QObject* parent = nullptr);
    explicit AddEventRuleViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    static const QStringList& actionNames();
    // Names ordered by their text in the language module, then by name.
    static QStringList sortedByDisplayText(const QStringList& names);

    QString ruleId() const { return m_ruleId; }
    QString ruleName() const { return m_ruleName; }
    int duration() const { return m_duration; }
    QString schedule() const { return m_schedule; }
    QStringList addedEventList() const { return m_addedEventList; }
    bool isFullTrigger() const { return m_isFullTrigger; }
    bool isAvailableDuration() const { return m_isAvailableDuration; }
    QStringList remainingEventList() const { return m_remainingEventList; }
    QStringList addedActionList() const { return m_addedActionList; }
    bool isFullAction() const { return m_isFullAction; }
    QStringList exceptActionList() const { return m_exceptActionList; }
    void setRuleId(const QString& ruleId);
    void setRuleName(const QString& ruleName);
    void setDuration(int duration);
    void setSchedule(const QString& schedule);

    Q_INVOKABLE void readRule(const QString& ruleId);
    Q_INVOKABLE void saveRule(int alarmDuration);
    Q_INVOKABLE void clearEventTree();
    Q_INVOKABLE void appendEventTree(bool isTrigger, const QString& event, bool isAll, const QStringList& items);
    Q_INVOKABLE void appendEventList(const QString& event);
    Q_INVOKABLE void removeEventList(const QString& event);
    Q_INVOKABLE void appendActionList(const QString& event);
    Q_INVOKABLE void removeActionList(const QString& event);
    Q_INVOKABLE QVariantMap getEventGuidList() const;
    Q_INVOKABLE QVariantMap getEventTriggerAll() const;
    Q_INVOKABLE int getAlarmoutDuration() const { return m_alarmoutDuration; }
    Q_INVOKABLE QString translate(const QVariant& display) const;
    Q_INVOKABLE QString getSchedule() const { return m_schedule; }
    Q_INVOKABLE QStringList scheduleNameList() const { return m_scheduleNameList; }

    // The screen's helpers: the first failed check of "OK" (untranslated,
    // empty when the rule may be saved), the alarm output duration box's
    // values in entry order, and the entry showing a stored duration.
    Q_INVOKABLE QString checkSave(const QString& name) const;
    Q_INVOKABLE QVariantList alarmDurationValues() const;
    Q_INVOKABLE int alarmDurationIndex(int seconds) const;
    // The picker kind of a trigger type or action: "alarmIn",
    // "networkAlarmIn", "device", "alarmOut", "layout", "email" or "channel".
    Q_INVOKABLE QString pickerKind(const QString& name) const;

signals:
    void ruleIdChanged();
    void ruleNameChanged();
    void durationChanged(int duration);
    void scheduleChanged();
    void scheduleNameListChanged();
    void remainingEventListChanged();
    void addedEventListChanged();
    void isFullTriggerChanged();
    void isAvailableDurationChanged();
    void exceptActionListChanged();
    void addedActionListChanged();
    void isFullActionChanged();
    void resultMessage(bool success, const QString& msg);

private:
    void fillOfferedLists();
    void setScheduleNameList();
    void setAddedEventList(const QStringList& list);
    void setAddedActionList(const QStringList& list);
    void afterEventListChange();
    void afterActionListChange();
    void setFlag(bool& flag, bool value, void (AddEventRuleViewModel::*signal)());
    void recomputeRemaining();
    void recomputeExcept();

    QCoreServiceManager* m_bridge = nullptr;
    QString m_ruleId;
    QString m_ruleName;
    int m_duration = 0;
    QString m_schedule;
    QString m_scheduleId;
    bool m_isEnabled = false;
    QStringList m_eventList;
    QStringList m_remainingEventList;
    QStringList m_addedEventList;
    bool m_isFullTrigger = false;
    bool m_isAvailableDuration = false;
    QStringList m_actionList;
    QStringList m_exceptActionList;
    QStringList m_addedActionList;
    bool m_isFullAction = false;
    QMap<QString, QString> m_scheduleNameMap;
    QStringList m_scheduleNameList;
    std::map<std::string, EventTreeEntry> m_eventTriggerMap;
    std::map<std::string, EventTreeEntry> m_eventActionMap;
    QMap<QString, QStringList> m_eventGuidList;
    QMap<QString, bool> m_eventTriggerAll;
    int m_alarmoutDuration = 0;
};

} // namespace Corvane::Viewer
