/*
 * The table is held in two layers: m_data has one vector of cells per rule, and m_index maps each
 * shown row to its place there. Sorting reorders m_index alone, so a shown row must be translated
 * before its cells are touched. Ticks live in m_data and decide what deleteRule removes, while the
 * highlight is kept apart in m_selection. Changes to rules go to the core as requests, and reset
 * rebuilds both layers from the object cache afterwards.
 */
#include "EventRulesViewModel.h"

#include <ErrorCodeText.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/EventRule.h>
#include <Requests/ServiceEventRequests.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>

namespace Corvane::Viewer {

EventRulesViewModel::EventRulesViewModel(QObject* parent)
    : EventRulesViewModel(QCoreServiceManager::Instance(), parent)
{
}

EventRulesViewModel::EventRulesViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QAbstractTableModel(parent)
    , m_bridge(bridge)
{
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &EventRulesViewModel::onCoreServiceEventTriggered);
}

// The set drops repeated types and orders them by name, so a rule with two MotionDetection
// triggers and one Tampering trigger gives two names.
QStringList EventRulesViewModel::triggerNames(const Core::EventRule& rule)
{
    std::set<std::string> types;
    for (const Core::EventRuleTrigger& trigger : rule.events)
        types.insert(trigger.type);
    QStringList names;
    for (const std::string& type : types)
        names << QString::fromStdString(type);
    return names;
}

// Names come in this fixed order, whatever the rule, and an action that is configured but switched
// off is left out.
QStringList EventRulesViewModel::actionNames(const Core::EventRule& rule)
{
    QStringList names;
    if (rule.alarmOutputAction.useAction)
        names << QStringLiteral("Alarm output");
    if (rule.alertAlarmAction.useAction)
        names << QStringLiteral("AlertAlarm");
    if (rule.layoutChangeAction.useAction)
        names << QStringLiteral("Open layout");
    if (rule.emailAction.useAction)
        names << QStringLiteral("E-mail");
    return names;
}

void EventRulesViewModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    const int type = event->eventData->EventTypeId();
    if (type == 10016 || type == 10017) // rule saved / rules removed
        reset();
}

int EventRulesViewModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_index.size());
}

int EventRulesViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventRulesViewModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row(), column = index.column();
    // Checking against rowCount, which is the size of m_index, makes the double lookup below stay
    // in range.
    if (!index.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    switch (role) {
    case HighlightRole:
        return m_selection.isHighlighted(row);
    case HoveredRole:
        return row == m_selection.hoveredRow();
    case Qt::DisplayRole:
        return m_data[static_cast<std::size_t>(m_index[static_cast<std::size_t>(row)])][static_cast<std::size_t>(column)];
    default:
        return {};
    }
}

QHash<int, QByteArray> EventRulesViewModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {HighlightRole, "highlightRole"}, {HoveredRole, "hoveredRole"}};
}

// Counts ticked rules, not highlighted rows, and goes over m_data because the order does not
// matter.
int EventRulesViewModel::selectedRowCount() const
{
    return static_cast<int>(std::count_if(m_data.begin(), m_data.end(), [](const std::vector<QVariant>& cells) {
        return cells[CheckColumn].toBool();
    }));
}

// Every rule comes back unticked and the highlight is cleared, so a rebuild loses the user's ticks
// and any other sort order.
void EventRulesViewModel::reset()
{
    m_data.clear();
    m_index.clear();
    m_selection.clear();
    if (m_bridge && m_bridge->DB()) {
        for (const auto& [id, rule] : m_bridge->DB()->GetEventRules()) {
            // Cells must follow the order of the Column enum, with the schedule last at index 6,
            // since they are read by that number.
            m_data.push_back({QString::fromStdString(id), false, rule.isEnabled, QString::fromStdString(rule.name),
                              triggerNames(rule), actionNames(rule), QString::fromStdString(rule.scheduleID)});
            // Starts as the identity order 0, 1, 2 and so on; the sort below replaces it.
            m_index.push_back(static_cast<int>(m_index.size()));
        }
    }
    // The sort also performs the model reset that tells views about the new rows.
    sort(NameColumn, Qt::AscendingOrder);
    emit highlightRowChanged();
    emit highlightRowCountChanged();
    emit selectedRowCountChanged();
}

void EventRulesViewModel::sort(int column, Qt::SortOrder order)
{
    // The schedule cell can be sorted by although it is not a shown column, so 0 to 6 are
    // accepted.
    if (column < 0 || column > ScheduleCell)
        return;
    std::vector<int> scratch(m_data.size());
    std::iota(scratch.begin(), scratch.end(), 0);
    // Cells are compared as text without regard to case, so in an ascending sort unticked rows
    // ("false") come before ticked ones ("true"). Rows that compare equal may end up in any order.
    std::sort(scratch.begin(), scratch.end(), [&](int a, int b) {
        const int c = QString::compare(m_data[static_cast<std::size_t>(a)][static_cast<std::size_t>(column)].toString(),
                                       m_data[static_cast<std::size_t>(b)][static_cast<std::size_t>(column)].toString(),
                                       Qt::CaseInsensitive);
        // Both directions are strict, as std::sort requires: equal cells must give false either
        // way.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    // The new order is complete before the reset begins, so only the swap happens inside it. The
    // rules in m_data do not move, and their ticks go with them.
    beginResetModel();
    m_index = std::move(scratch);
    endResetModel();
}

void EventRulesViewModel::setHighlightRow(int rowNum, int modifiers)
{
    const auto change = m_selection.setHighlightRow(rowNum, modifiers, rowCount());
    if (!change.changed)
        return;
    emit highlightRowChanged();
    emit highlightRowCountChanged();
    emit selectedRowCountChanged();
    // Only the rows the selection reports as affected are repainted, and only for the highlight
    // role.
    if (change.hasRange())
        emit dataChanged(index(change.first, 0), index(change.last, ColumnCount - 1), {HighlightRole});
}

void EventRulesViewModel::setHoveredRow(int rowNum, bool hovered)
{
    const auto change = m_selection.setHoveredRow(rowNum, hovered);
    // The range is clamped to the rows that exist now: a change reaching row 9 in a table of 5
    // rows is cut to row 4. A negative first row means there is nothing to repaint.
    const int first = std::max(change.first, 0);
    const int last = std::min(change.last, rowCount() - 1);
    if (change.first >= 0 && first <= last)
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1), {HoveredRole});
}

// Turns a shown row into an index of m_data, or -1 when there is none. With m_index {2, 0, 1},
// shown row 0 is m_data[2]. While m_index is empty, the row number is used as it is.
int EventRulesViewModel::dataRowOf(int rowNum) const
{
    if (rowNum < 0 || rowNum >= static_cast<int>(m_data.size()))
        return -1;
    if (m_index.empty())
        return rowNum;
    return rowNum < static_cast<int>(m_index.size()) ? m_index[static_cast<std::size_t>(rowNum)] : -1;
}

bool EventRulesViewModel::setCellValue(int rowNum, int columnNum, const QVariant& data)
{
    const int row = dataRowOf(rowNum);
    if (row < 0 || columnNum < 0 || columnNum > ScheduleCell)
        return false;
    beginResetModel();
    // Values are stored as text; toBool still reads "true" and "false" correctly. m_index is left
    // alone, so the row keeps its place even if the sorted column changed.
    m_data[static_cast<std::size_t>(row)][static_cast<std::size_t>(columnNum)] = data.toString();
    endResetModel();
    return true;
}

bool EventRulesViewModel::setCheckState(int rowNum, bool checked)
{
    const int row = dataRowOf(rowNum);
    if (row < 0)
        return false;
    m_data[static_cast<std::size_t>(row)][CheckColumn] = !checked;
    // Views know rows by their shown position, so the signal carries rowNum although the cell was
    // written at row. An empty role list means all roles may have changed.
    emit dataChanged(index(rowNum, CheckColumn), index(rowNum, CheckColumn), {});
    emit selectedRowCountChanged();
    return true;
}

bool EventRulesViewModel::setAllCheckState(bool checked)
{
    for (const int row : m_index)
        m_data[static_cast<std::size_t>(row)][CheckColumn] = checked;
    // An empty table has no last row to build an index from, so the signal is skipped.
    if (rowCount() > 0)
        emit dataChanged(index(0, CheckColumn), index(rowCount() - 1, CheckColumn), {});
    emit selectedRowCountChanged();
    return true;
}

QString EventRulesViewModel::getRuleId(int rowNum) const
{
    const int row = dataRowOf(rowNum);
    return row < 0 ? QString() : m_data[static_cast<std::size_t>(row)][IdColumn].toString();
}

void EventRulesViewModel::deleteRule()
{
    if (!m_bridge)
        return;
    auto request = std::make_shared<Core::RemoveEventRulesRequest>();
    // Ids are collected from the ticked rows; the highlight plays no part. The table stays as it
    // is until the core answers.
    for (const auto& cells : m_data)
        if (cells[CheckColumn].toBool())
            request->ids.push_back(cells[IdColumn].toString().toStdString());
    CLOG_INFO(LogTag::None, "EventRulesViewModel::deleteRule {} rule(s)", request->ids.size());
    m_bridge->RequestToCoreService(&Core::ICoreService::RemoveEventRules, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       const ErrorCode code = reply->errorCode();
                                       if (code != ErrorCode::Success) {
                                           emit resultMessage(false, QString::fromStdString(ErrorCodeToString(code)));
                                           return;
                                       }
                                       // Rows are removed by rebuilding from the cache, which also
                                       // clears the ticks and updates the counts the page is bound
                                       // to.
                                       reset();
                                       emit resultMessage(true, QStringLiteral("Success"));
                                   });
}

void EventRulesViewModel::editRule(int row, int col, bool checked)
{
    Q_UNUSED(col)
    if (row < 0 || row >= static_cast<int>(m_data.size()) || !m_bridge || !m_bridge->DB())
        return;
    // The shown row is translated to the rule's id first, because the cache is searched by id and
    // not by position.
    const std::string id = getRuleId(row).toStdString();
    const auto rules = m_bridge->DB()->GetEventRules();
    const auto found = rules.find(id);
    // The rule may have left the cache since the table was built; then nothing is sent.
    if (found == rules.end())
        return;
    auto request = std::make_shared<Core::SaveEventRuleRequest>();
    // The whole cached rule is copied and only the enabled flag changed, so the save keeps its
    // triggers, actions and schedule.
    request->eventRule = found->second;
    request->eventRule.isEnabled = checked;
    CLOG_INFO(LogTag::None, "EventRulesViewModel::editRule {} enabled {}", id, checked);
    // A refused change must not leave the toggle showing a state the rule
    // does not have: the table is rebuilt from the cache and the page told.
    m_bridge->RequestToCoreService(&Core::ICoreService::SaveEventRule, this, request,
                                   [this, id](const QCoreServiceReplyPtr& reply) {
                                       const ErrorCode code = reply->errorCode();
                                       CLOG_INFO(LogTag::None, "EventRulesViewModel::editRule {} answered {}", id,
                                                 static_cast<int>(code));
                                       // Nothing is rebuilt here on success; the core's rule-saved
                                       // event does that through onCoreServiceEventTriggered.
                                       if (code == ErrorCode::Success)
                                           return;
                                       reset();
                                       emit resultMessage(false, QString::fromStdString(ErrorCodeToString(code)));
                                   });
}

} // namespace Corvane::Viewer
