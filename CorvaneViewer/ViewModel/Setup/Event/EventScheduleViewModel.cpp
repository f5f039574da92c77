/*
 * Keeps a table of event schedules in step with the core service's database and edits one of them
 * through a working copy. reset() loads the rows into m_data in id order, and sort() builds
 * m_index, which maps each view row to a position in m_data; the highlight, the hover and the row
 * numbers passed to methods are view rows. Highlighting a row copies its id, name and hour text
 * into the working copy, which saveSchedule() sends. Saving and deleting leave the rows alone: an
 * event from the service leads to the next reset(). The constructor loads nothing, so the table is
 * empty until reset() first runs.
 */
#include "EventScheduleViewModel.h"

#include <ErrorCodeText.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/EventRule.h>
#include <Records/EventSchedule.h>
#include <Requests/ServiceEventRequests.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>
#include <string>

namespace Corvane::Viewer {

// Compared exactly, with case, against the stored name. It must stay the untranslated text, or the
// row would lose its first place and its protection from ticking.
const QString EventScheduleViewModel::kAlwaysName = QStringLiteral("Always");

EventScheduleViewModel::EventScheduleViewModel(QObject* parent)
    : EventScheduleViewModel(QCoreServiceManager::Instance(), parent)
{
}

EventScheduleViewModel::EventScheduleViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QAbstractTableModel(parent)
    , m_bridge(bridge)
{
    // A null bridge is allowed: reset() then leaves the table empty, and reading, saving and
    // deleting return at once.
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &EventScheduleViewModel::onCoreServiceEventTriggered);
}

QString EventScheduleViewModel::normalizedScheduleText(const QString& text)
{
    // Starts from all hours off and copies only the '1's, so short, long or odd input needs no
    // case of its own: "1x1" becomes "101" followed by 189 zeros.
    QString out(kScheduleLength, QLatin1Char('0'));
    const int known = std::min(static_cast<int>(text.size()), kScheduleLength);
    for (int i = 0; i < known; ++i)
        if (text.at(i) == QLatin1Char('1'))
            out[i] = QLatin1Char('1');
    return out;
}

// Reloads the rows after a change. The reply handlers of saveSchedule() and deleteSchedule() only
// report a result, so without this slot the table would keep showing the old list.
void EventScheduleViewModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    const int type = event->eventData->EventTypeId();
    if (type == 10018 || type == 10019) // schedule saved / schedules removed
        reset();
}

int EventScheduleViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_index.size());
}

int EventScheduleViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventScheduleViewModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row(), column = index.column();
    if (!index.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    switch (role) {
    case HighlightRole:
        return row == m_highlightRow;
    case HoveredRole:
        return row == m_hoveredRow;
    case Qt::DisplayRole:
        // The view row goes through m_index first; indexing m_data directly would show the rows in
        // id order whatever the sort.
        return m_data[static_cast<std::size_t>(m_index[static_cast<std::size_t>(row)])][static_cast<std::size_t>(column)];
    default:
        return {};
    }
}

QHash<int, QByteArray> EventScheduleViewModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {HighlightRole, "highlightRole"}, {HoveredRole, "hoveredRole"}};
}

void EventScheduleViewModel::setScheduleGuid(const QString& scheduleGuid)
{
    // Setting an equal value emits nothing, so a two-way binding in QML settles instead of
    // looping. The other two setters do the same.
    if (m_scheduleGuid == scheduleGuid)
        return;
    m_scheduleGuid = scheduleGuid;
    emit scheduleGuidChanged();
}

void EventScheduleViewModel::setScheduleName(const QString& scheduleName)
{
    if (m_scheduleName == scheduleName)
        return;
    m_scheduleName = scheduleName;
    emit scheduleNameChanged();
}

void EventScheduleViewModel::setScheduleTable(const QString& scheduleTable)
{
    if (m_scheduleTable == scheduleTable)
        return;
    m_scheduleTable = scheduleTable;
    emit scheduleTableChanged();
}

void EventScheduleViewModel::reset()
{
    // Taken before the rows are cleared, as the size comparison further down is how a removal is
    // recognised.
    const std::size_t before = m_data.size();
    beginResetModel();
    m_data.clear();
    m_index.clear();
    m_hoveredRow = -1;
    // endResetModel() has to be called on this path too, since beginResetModel() has already run.
    if (!m_bridge || !m_bridge->DB()) {
        endResetModel();
        return;
    }
    const std::map<std::string, Core::EventSchedule> schedules = m_bridge->DB()->GetEventSchedules();
    int named = 0;
    for (const auto& [id, schedule] : schedules) {
        const QString name = QString::fromStdString(schedule.name);
        if (name == m_scheduleName)
            named = static_cast<int>(m_data.size());
        // The cells must follow the order of the Column enum. Each row starts unticked, so a
        // reload drops the ticks, and the selected count is refreshed at the end.
        m_data.push_back({QString::fromStdString(id), false, name, QString::fromStdString(schedule.schedule)});
        m_index.push_back(static_cast<int>(m_index.size()));
    }
    endResetModel();
    // Has to come before the lookups below, which use view rows: only after sorting is row 0 the
    // "Always" schedule, if there is one.
    sort(NameColumn, Qt::AscendingOrder);
    // Fewer rows than before means schedules were removed, so the working copy falls back to the
    // first row. If the list is now empty, the getters return empty texts and the working copy is
    // cleared.
    if (m_data.size() < before) {
        setScheduleGuid(getScheduleId(0));
        setScheduleName(getScheduleName(0));
        setScheduleTable(getScheduleTable(0));
        emit deleted();
    } else {
        // Turns the m_data position into a view row by searching m_index for it: with m_index {2,
        // 0, 1} and named 0, exist(1) is emitted.
        const auto found = std::find(m_index.begin(), m_index.end(), named);
        emit exist(found == m_index.end() ? -1 : static_cast<int>(found - m_index.begin()));
    }
    refreshSelectedRowCount();
}

void EventScheduleViewModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    std::vector<int> scratch(m_data.size());
    std::iota(scratch.begin(), scratch.end(), 0);
    // Compares the cells as text without regard to case, so the tick column sorts as "false" and
    // "true". Descending order tests c > 0 rather than negating the ascending test, because
    // std::sort needs equal items to compare false both ways.
    std::sort(scratch.begin(), scratch.end(), [&](int a, int b) {
        const int c = QString::compare(m_data[static_cast<std::size_t>(a)][static_cast<std::size_t>(column)].toString(),
                                       m_data[static_cast<std::size_t>(b)][static_cast<std::size_t>(column)].toString(),
                                       Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    // "Always" heads the list whatever the order.
    const auto always = std::find_if(scratch.begin(), scratch.end(), [&](int row) {
        return m_data[static_cast<std::size_t>(row)][NameColumn].toString() == kAlwaysName;
    });
    // Moves the one row to the front and keeps the others in order: Door, Fire, Always, Night
    // becomes Always, Door, Fire, Night.
    if (always != scratch.end())
        std::rotate(scratch.begin(), always, always + 1);
    beginResetModel();
    m_index = std::move(scratch);
    endResetModel();
    const int n = static_cast<int>(m_data.size());
    // The highlight is a row number, so it has to move when the order flips. With 5 rows, row 1
    // goes to |1 - 5| % 5 = 4 and row 4 to 1, while row 0 gives 5 % 5 = 0 and stays. This must
    // follow the swap of m_index, through which setHighlightRow() reads the schedule.
    if (order != m_lastOrder && n > 0)
        setHighlightRow(std::abs(m_highlightRow - n) % n); // mirrors the rows below "Always"
    m_lastOrder = order;
}

void EventScheduleViewModel::setHighlightRow(int rowNum)
{
    if (rowNum == m_highlightRow)
        return;
    const int previous = m_highlightRow;
    m_highlightRow = rowNum;
    // The working copy is filled before highlightRowChanged is emitted, so its handlers already
    // see the new schedule. A row outside the table clears all three values.
    setScheduleGuid(getScheduleId(rowNum));
    setScheduleName(getScheduleName(rowNum));
    setScheduleTable(getScheduleTable(rowNum));
    for (const int row : {previous, rowNum})
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {HighlightRole});
    emit highlightRowChanged();
}

void EventScheduleViewModel::setHoveredRow(int rowNum, bool hovered)
{
    if (!hovered) {
        // A leave for a row that is no longer the hovered one is ignored: if row 3 is entered
        // before row 2 reports its leave, row 3 stays hovered.
        if (rowNum != m_hoveredRow)
            return;
        m_hoveredRow = -1;
        if (rowNum >= 0 && rowNum < rowCount())
            emit dataChanged(index(rowNum, 0), index(rowNum, ColumnCount - 1), {HoveredRole});
        return;
    }
    const int previous = m_hoveredRow;
    m_hoveredRow = rowNum;
    // One range covers the old and the new row, with those between them: moving from 2 to 5
    // refreshes 2 to 5. With no previous row (-1) it shrinks to the new row alone, and the bounds
    // are clamped to the table.
    const int first = std::max(0, std::min(previous < 0 ? rowNum : previous, rowNum));
    const int last = std::min(rowCount() - 1, std::max(previous, rowNum));
    if (first <= last)
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1), {HoveredRole});
}

// Translates a view row into a position in m_data. A row that doesn't exist gives -1, which
// callers turn into false or an empty text.
int EventScheduleViewModel::dataRowOf(int rowNum) const
{
    if (rowNum < 0 || rowNum >= static_cast<int>(m_data.size()))
        return -1;
    if (m_index.empty())
        return rowNum;
    return rowNum < static_cast<int>(m_index.size()) ? m_index[static_cast<std::size_t>(rowNum)] : -1;
}

bool EventScheduleViewModel::setCheckState(int rowNum, bool checked)
{
    const int row = dataRowOf(rowNum);
    if (row < 0)
        return false;
    auto& cells = m_data[static_cast<std::size_t>(row)];
    if (cells[NameColumn].toString() == kAlwaysName)
        return false;
    cells[CheckColumn] = !checked;
    // The signal takes the view row, not the m_data position. An empty role list tells views that
    // all roles may have changed.
    emit dataChanged(index(rowNum, CheckColumn), index(rowNum, CheckColumn), {});
    refreshSelectedRowCount();
    return true;
}

bool EventScheduleViewModel::setAllCheckState(bool checked)
{
    for (const int row : m_index) {
        auto& cells = m_data[static_cast<std::size_t>(row)];
        // "Always" is skipped here as in setCheckState(), so it never enters the selected count or
        // a delete request.
        if (cells[NameColumn].toString() != kAlwaysName)
            cells[CheckColumn] = checked;
    }
    if (rowCount() > 0)
        emit dataChanged(index(0, CheckColumn), index(rowCount() - 1, CheckColumn), {});
    refreshSelectedRowCount();
    return true;
}

void EventScheduleViewModel::refreshSelectedRowCount()
{
    const int count = static_cast<int>(std::count_if(m_data.begin(), m_data.end(), [](const std::vector<QVariant>& cells) {
        return cells[CheckColumn].toBool();
    }));
    if (count == m_selectedRowCount)
        return;
    m_selectedRowCount = count;
    emit selectedRowCountChanged();
}

QString EventScheduleViewModel::cellText(int rowNum, int column) const
{
    const int row = dataRowOf(rowNum);
    return row < 0 ? QString() : m_data[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].toString();
}

QString EventScheduleViewModel::getScheduleId(int rowNum) const
{
    return cellText(rowNum, IdColumn);
}

QString EventScheduleViewModel::getScheduleName(int rowNum) const
{
    return cellText(rowNum, NameColumn);
}

QString EventScheduleViewModel::getScheduleTable(int rowNum) const
{
    return cellText(rowNum, TableColumn);
}

QString EventScheduleViewModel::translate(const QVariant& text) const
{
    // The context is the one the resultMessage texts are marked with; those are emitted
    // untranslated.
    return QCoreApplication::translate("CorvaneLinguist", text.toString().toUtf8().constData());
}

// Looks the schedule up in the database by id rather than in m_data, so it works before reset()
// has run. An empty or unknown id clears the working copy; without a database it stays as it was.
void EventScheduleViewModel::readSchedule(const QString& scheduleId)
{
    if (!m_bridge || !m_bridge->DB())
        return;
    const auto schedules = m_bridge->DB()->GetEventSchedules();
    const auto found = scheduleId.isEmpty() ? schedules.end() : schedules.find(scheduleId.toStdString());
    if (found == schedules.end()) {
        setScheduleGuid(QString());
        setScheduleName(QString());
        setScheduleTable(QString());
        return;
    }
    setScheduleGuid(QString::fromStdString(found->second.scheduleID));
    setScheduleName(QString::fromStdString(found->second.name));
    setScheduleTable(QString::fromStdString(found->second.schedule));
}

void EventScheduleViewModel::addSchedule(const QString& scheduleName)
{
    setScheduleGuid(QCoreServiceManager::newUuid());
    setScheduleName(scheduleName);
    // A new schedule starts with all 192 hours on. The working copy keeps these values even if
    // saveSchedule() refuses the name.
    setScheduleTable(QString(kScheduleLength, QLatin1Char('1')));
    saveSchedule();
}

void EventScheduleViewModel::editSchedule(int rowNum, const QString& scheduleTableInfo)
{
    // Id and name come from the row, so only the hours change and the save addresses the existing
    // schedule.
    setScheduleGuid(getScheduleId(rowNum));
    setScheduleName(getScheduleName(rowNum));
    setScheduleTable(scheduleTableInfo);
    saveSchedule();
}

void EventScheduleViewModel::saveSchedule()
{
    if (!m_bridge || !m_bridge->DB())
        return;
    const std::string guid = m_scheduleGuid.toStdString();
    const std::string name = m_scheduleName.toStdString();
    for (const auto& [id, schedule] : m_bridge->DB()->GetEventSchedules()) {
        // A name may belong to one id only. The schedule's own entry is passed over by the id
        // test, otherwise saving it again under its name would be refused.
        if (schedule.name == name && id != guid) {
            emit resultMessage(false, QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Exist schedule name")));
            return;
        }
    }
    auto request = std::make_shared<Core::SaveEventScheduleRequest>();
    request->eventSchedule.scheduleID = guid;
    request->eventSchedule.name = name;
    request->eventSchedule.schedule = normalizedScheduleText(m_scheduleTable).toStdString();
    CLOG_INFO(LogTag::None, "EventScheduleViewModel::saveSchedule {}", guid);
    m_bridge->RequestToCoreService(&Core::ICoreService::SaveEventSchedule, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       const ErrorCode code = reply->errorCode();
                                       if (code == ErrorCode::Success)
                                           emit resultMessage(true, QStringLiteral("Success"));
                                       else
                                           emit resultMessage(false, QString::fromStdString(ErrorCodeToString(code)));
                                   });
}

void EventScheduleViewModel::deleteSchedule()
{
    if (!m_bridge || !m_bridge->DB())
        return;
    auto request = std::make_shared<Core::RemoveEventSchedulesRequest>();
    for (const auto& cells : m_data) {
        if (!cells[CheckColumn].toBool())
            continue;
        const std::string id = cells[IdColumn].toString().toStdString();
        for (const auto& [ruleId, rule] : m_bridge->DB()->GetEventRules()) {
            // One ticked schedule still used by a rule stops the whole deletion: nothing has been
            // sent yet, so the unused ones stay as well.
            if (rule.scheduleID == id) {
                emit resultMessage(false, QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Used Schedule")));
                return;
            }
        }
        request->ids.push_back(id);
    }
    CLOG_INFO(LogTag::None, "EventScheduleViewModel::deleteSchedule {} schedule(s)", request->ids.size());
    m_bridge->RequestToCoreService(&Core::ICoreService::RemoveEventSchedules, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       const ErrorCode code = reply->errorCode();
                                       if (code == ErrorCode::Success)
                                           emit resultMessage(true, QStringLiteral("Success"));
                                       else
                                           emit resultMessage(false, QString::fromStdString(ErrorCodeToString(code)));
                                   });
}

} // namespace Corvane::Viewer
