#include "AlarmOutActionManager.h"

#include <Log.h>

#include <limits>

namespace Corvane::Core {

namespace {

constexpr std::int64_t LatchOn = -1;
constexpr std::int64_t SwitchOff = 0;

// The stored countdown of a rule's interval: one step more than the rule's
// seconds, because the first step comes at an unrelated phase within the
// current second. A value read from a stored rule must not overflow.
std::int64_t CountdownOf(std::int64_t intervalSeconds)
{
    if (intervalSeconds == std::numeric_limits<std::int64_t>::max())
        return intervalSeconds;
    return intervalSeconds + 1;
}

bool Contains(const EventRule::ItemSet& items, const AlarmOutActionManager::Output& output)
{
    for (const EventRuleItemRecord& item : items) {
        if (item.deviceID == output.first && item.alarmID == output.second)
            return true;
    }
    return false;
}

} // namespace

void AlarmOutActionManager::SetAlarmOutputSwitchHandler(SwitchHandler handler)
{
    m_switchHandler = std::move(handler);
}

void AlarmOutActionManager::AddAction(const std::string& eventRuleID, const EventRule::AlarmOutputAction& action)
{
    if (action.intervalSeconds == LatchOn) {
        switchItems(action.items, true);
        for (const EventRuleItemRecord& item : action.items)
            m_latched.insert(OutputOf(item));
        return;
    }
    if (action.intervalSeconds == SwitchOff) {
        switchItems(action.items, false);
        for (const EventRuleItemRecord& item : action.items)
            m_latched.erase(OutputOf(item));
        return;
    }

    CLOG_DEBUG(LogTag::None, "AlarmOutActionManager:: eventRuleID({})", eventRuleID);
    EventRule::AlarmOutputAction countdown = action;
    countdown.intervalSeconds = CountdownOf(action.intervalSeconds);

    const auto running = m_actions.find(eventRuleID);
    if (running == m_actions.end()) {
        m_actions.emplace(eventRuleID, countdown);
        switchItems(action.items, true);
        return;
    }

    // Fired again while on: the countdown restarts and the item set becomes
    // the new one. The outputs still in the set are on already; those the
    // rule gained since (it was edited) are switched on, and those it lost
    // are switched off unless something else holds them, so that none is
    // left on with nobody to end it.
    EventRule::ItemSet previous = std::move(running->second.items);
    running->second = countdown;
    for (const EventRuleItemRecord& item : action.items) {
        if (!Contains(previous, OutputOf(item)))
            switchOutput(OutputOf(item), true);
    }
    EventRule::ItemSet lost;
    for (const EventRuleItemRecord& item : previous) {
        if (!Contains(action.items, OutputOf(item)))
            lost.insert(item);
    }
    releaseItems(lost, eventRuleID);
}

void AlarmOutActionManager::CheckActions()
{
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        const std::string ruleID = it->first;
        EventRule::AlarmOutputAction step = it->second;
        step.intervalSeconds -= 1;
        CLOG_DEBUG(LogTag::None, "AlarmOutActionManager:: eventRuleID({}), intervalSeconds({})", ruleID,
                   step.intervalSeconds);
        if (step.intervalSeconds <= 0) {
            it = m_actions.erase(it);
            releaseItems(step.items, ruleID);
        } else {
            it->second = std::move(step);
            ++it;
        }
    }
}

std::vector<AlarmOutActionManager::Output> AlarmOutActionManager::TakeTimedOutputs()
{
    std::set<Output> outputs;
    for (const auto& [ruleID, action] : m_actions) {
        for (const EventRuleItemRecord& item : action.items) {
            const Output output = OutputOf(item);
            if (m_latched.count(output) == 0)
                outputs.insert(output);
        }
    }
    m_actions.clear();
    return {outputs.begin(), outputs.end()};
}

std::optional<std::int64_t> AlarmOutActionManager::RemainingSteps(const std::string& eventRuleID) const
{
    const auto it = m_actions.find(eventRuleID);
    if (it == m_actions.end())
        return std::nullopt;
    return it->second.intervalSeconds;
}

bool AlarmOutActionManager::isHeld(const Output& output, const std::string& exceptRuleID) const
{
    if (m_latched.count(output) != 0)
        return true;
    for (const auto& [ruleID, action] : m_actions) {
        if (ruleID != exceptRuleID && Contains(action.items, output))
            return true;
    }
    return false;
}

void AlarmOutActionManager::switchOutput(const Output& output, bool on) const
{
    if (m_switchHandler)
        m_switchHandler(output.first, output.second, on);
}

void AlarmOutActionManager::switchItems(const EventRule::ItemSet& items, bool on) const
{
    for (const EventRuleItemRecord& item : items)
        switchOutput(OutputOf(item), on);
}

void AlarmOutActionManager::releaseItems(const EventRule::ItemSet& items, const std::string& endingRuleID) const
{
    for (const EventRuleItemRecord& item : items) {
        if (!isHeld(OutputOf(item), endingRuleID))
            switchOutput(OutputOf(item), false);
    }
}

} // namespace Corvane::Core
