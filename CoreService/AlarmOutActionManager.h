#pragma once

// AlarmOutActionManager: carries out the alarm-output action of event rules.
// A rule switches its outputs on for good (-1), off (0) or on for N seconds;
// timed actions are counted down in whole steps of the core's one-second
// alarm-output timer and switched off when they run out. A rule that fires
// again while its outputs are on restarts its countdown instead of switching
// again.
//
// Invariants kept between calls:
// - Every output of a running timed entry, and every output latched on by a
//   -1 action, was switched on and has not been switched off since by this
//   manager.
// - An output is switched off by an ending entry only when no other running
//   entry and no latched action still uses it: an output shared by several
//   rules stays on until the last of them ends.
//
// Every call comes on the core's command strand; the manager has no lock.
// It keeps no clock of its own: the timer's steps are its time, so tests
// drive CheckActions directly.

#include <Records/EventRule.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::Core {

class AlarmOutActionManager : public std::enable_shared_from_this<AlarmOutActionManager>
{
public:
    using SwitchHandler =
        std::function<void(const std::string& deviceID, const std::string& alarmOutputID, bool on)>;
    // One alarm output: the device id and the device's number of the output.
    using Output = std::pair<std::string, std::string>;

    void SetAlarmOutputSwitchHandler(SwitchHandler handler);

    // A rule with an alarm-output action fired.
    void AddAction(const std::string& eventRuleID, const EventRule::AlarmOutputAction& action);

    // One step of one second: counts every timed action down and switches
    // off the outputs of those that ran out.
    void CheckActions();

    // The outputs that running timed actions hold on, each once, in output
    // order; the actions are forgotten. The core switches these off when it
    // stops, so that no timed output outlives the service that would have
    // ended it. Outputs latched on by a -1 action are not among them.
    std::vector<Output> TakeTimedOutputs();

    // Steps left of a rule's running timed action, if it has one.
    std::optional<std::int64_t> RemainingSteps(const std::string& eventRuleID) const;
    std::size_t ActionCount() const { return m_actions.size(); }

private:
    static Output OutputOf(const EventRuleItemRecord& item) { return {item.deviceID, item.alarmID}; }
    // Whether a running entry other than `exceptRuleID`, or a latched
    // action, still wants the output on.
    bool isHeld(const Output& output, const std::string& exceptRuleID) const;
    void switchOutput(const Output& output, bool on) const;
    void switchItems(const EventRule::ItemSet& items, bool on) const;
    // Switches off the items that nothing else holds on.
    void releaseItems(const EventRule::ItemSet& items, const std::string& endingRuleID) const;

    // Rule id -> its timed action; intervalSeconds holds the steps left.
    std::map<std::string, EventRule::AlarmOutputAction> m_actions;
    SwitchHandler m_switchHandler;
    // Outputs switched on by a -1 action and not switched off since.
    std::set<Output> m_latched;
};

} // namespace Corvane::Core
