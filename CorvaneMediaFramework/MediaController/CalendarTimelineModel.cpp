/*
 * Collects day flags from calendar searches in a nested map and answers questions about days and
 * hours from it. connectMediaControlModelSignals wires in a MediaControlModel, whose search
 * results then reach onCalendarSearchFinished, which adds days and flips the refresh flag. The
 * record queries have no change signal of their own, so that flip tells a view to ask again. Days
 * pile up over searches until clearRecordMap.
 */
#include "CalendarTimelineModel.h"

#include "MediaControlModel.h"

#include <QTime>

namespace Corvane::Media {

namespace {

// A time before 1970 becomes 0; a plain cast would wrap -1 to the largest 64-bit value.
qulonglong UnsignedTime(qint64 time)
{
    return time > 0 ? static_cast<qulonglong>(time) : 0;
}

} // namespace

CalendarTimelineModel::CalendarTimelineModel(QObject* parent)
    : QObject(parent)
    , m_selectionStartDate(QDate(1970, 1, 1), QTime(0, 0))
    , m_selectionEndDate(QDate(1970, 1, 1), QTime(0, 0))
{
    RegisterTimelineMetaTypes();
}

// Call once per sender: connect does not merge repeats here, so a second call makes both slots run
// twice per signal.
void CalendarTimelineModel::connectMediaControlModelSignals(MediaControlModel* sender)
{
    if (!sender)
        return;
    connect(sender, &MediaControlModel::selectedTimelineUpdated, this,
            &CalendarTimelineModel::onSelectedChannelTimelineUpdated);
    connect(sender, &MediaControlModel::calendarSearchFinished, this,
            &CalendarTimelineModel::onCalendarSearchFinished);
}

void CalendarTimelineModel::setSelectionStartDate(const QDateTime& date)
{
    // A new time on the same day is not taken.
    if (date.date() == m_selectionStartDate.date())
        return;
    m_selectionStartDate = date;
    emit selectionStartDateChanged(m_selectionStartDate);
}

void CalendarTimelineModel::setSelectionEndDate(const QDateTime& date)
{
    if (date.date() == m_selectionEndDate.date())
        return;
    m_selectionEndDate = date;
    emit selectionEndDateChanged(m_selectionEndDate);
}

bool CalendarTimelineModel::hasRecordForDate(const QDate& date) const
{
    // A day has a key only if a search flagged it, so presence alone is the answer.
    return m_recordMap.count(date) != 0;
}

bool CalendarTimelineModel::hasRecordForTime(const QDateTime& date) const
{
    // find, unlike operator[], adds no empty day, which hasRecordForDate would take for a
    // recording.
    const auto day = m_recordMap.find(date.date());
    if (day == m_recordMap.end())
        return false;
    const auto hour = day->second.find(date.time().hour());
    return hour != day->second.end() && hour->second;
}

qulonglong CalendarTimelineModel::getDayStartTimeMsec(const QDateTime& day) const
{
    if (!day.isValid())
        return 0;
    return UnsignedTime(QDateTime(day.date(), QTime(0, 0), day.timeSpec(), day.offsetFromUtc()).toMSecsSinceEpoch());
}

// The end is the next day's midnight and so exclusive: 2 January 1970 in UTC runs from 86400000 to
// 172800000.
qulonglong CalendarTimelineModel::getDayEndTimeMsec(const QDateTime& day) const
{
    if (!day.isValid())
        return 0;
    return UnsignedTime(
        QDateTime(day.date().addDays(1), QTime(0, 0), day.timeSpec(), day.offsetFromUtc()).toMSecsSinceEpoch());
}

qulonglong CalendarTimelineModel::getTimeMsec(const QDateTime& time) const
{
    return time.isValid() ? UnsignedTime(time.toMSecsSinceEpoch()) : 0;
}

void CalendarTimelineModel::clearRecordMap()
{
    m_recordMap.clear();
    toggleRefreshFlag();
}

void CalendarTimelineModel::onSelectedChannelTimelineUpdated(const SelectedTimeline&, const OverlappedIdList&)
{
    emit timelineUpdated();
}

// month is a moment inside the wanted month, in epoch milliseconds and read as local time; element
// 0 of the flags is day 1.
void CalendarTimelineModel::onCalendarSearchFinished(qint64 month, const std::vector<bool>& dayRecordExist)
{
    const QDate first = QDateTime::fromMSecsSinceEpoch(month).date();
    if (first.isValid()) {
        const QDate monthStart(first.year(), first.month(), 1);
        // Flags past the month's last day are ignored; missing ones are clear.
        const int days = monthStart.daysInMonth();
        for (int day = 1; day <= days && static_cast<std::size_t>(day) <= dayRecordExist.size(); ++day) {
            // Clear flags are skipped, not stored, so a later search cannot take a day away.
            if (dayRecordExist[static_cast<std::size_t>(day - 1)])
                m_recordMap[monthStart.addDays(day - 1)][0] = true;
        }
    }
    toggleRefreshFlag();
}

void CalendarTimelineModel::toggleRefreshFlag()
{
    m_refreshFlag = !m_refreshFlag;
    emit refreshFlagChanged(m_refreshFlag);
}

} // namespace Corvane::Media
