/*
 * Declares a calendar model for QML whose state falls into two independent parts: a map of
 * recorded days and a selected range. The selection properties announce their own changes. The map
 * is read through plain invokables, so refreshFlag serves as its change notice.
 */
#pragma once

#include "TimelineTypes.h"

#include <QDate>
#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <map>
#include <vector>

namespace Corvane::Media {

class MediaControlModel;

// The data side of one month calendar: which days hold recordings (from the
// timeline controller's calendar searches), the selected date range, and
// day-to-milliseconds conversions. Every calendar control has its own.
//
// Threads: GUI thread only.
class CalendarTimelineModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool refreshFlag READ refreshFlag NOTIFY refreshFlagChanged)
    Q_PROPERTY(QDateTime selectionStartDate READ selectionStartDate WRITE setSelectionStartDate NOTIFY
                   selectionStartDateChanged)
    Q_PROPERTY(QDateTime selectionEndDate READ selectionEndDate WRITE setSelectionEndDate NOTIFY
                   selectionEndDateChanged)

public:
    explicit CalendarTimelineModel(QObject* parent = nullptr);

    // The value itself carries no meaning; a change tells a view that the record map may be
    // different.
    bool refreshFlag() const { return m_refreshFlag; }
    Q_INVOKABLE QDateTime selectionStartDate() const { return m_selectionStartDate; }
    Q_INVOKABLE void setSelectionStartDate(const QDateTime& date);
    Q_INVOKABLE QDateTime selectionEndDate() const { return m_selectionEndDate; }
    Q_INVOKABLE void setSelectionEndDate(const QDateTime& date);

    Q_INVOKABLE bool hasRecordForDate(const QDate& date) const;
    Q_INVOKABLE bool hasRecordForTime(const QDateTime& date) const;
    // An invalid QDateTime gives 0 in these three conversions, the same result as the epoch
    // itself.
    Q_INVOKABLE qulonglong getDayStartTimeMsec(const QDateTime& day) const;
    Q_INVOKABLE qulonglong getDayEndTimeMsec(const QDateTime& day) const;
    Q_INVOKABLE qulonglong getTimeMsec(const QDateTime& time) const;
    Q_INVOKABLE void connectMediaControlModelSignals(Corvane::Media::MediaControlModel* sender);
    Q_INVOKABLE void clearRecordMap();

public slots:
    void onSelectedChannelTimelineUpdated(const Corvane::Media::SelectedTimeline& selectedTimeline,
                                          const Corvane::Media::OverlappedIdList& overlappedIdList);
    void onCalendarSearchFinished(qint64 month, const std::vector<bool>& dayRecordExist);

signals:
    // Passes on that the selected timeline changed, without its data; the record map and
    // refreshFlag stay as they are.
    void timelineUpdated();
    void refreshFlagChanged(bool flag);
    void selectionStartDateChanged(const QDateTime& date);
    void selectionEndDateChanged(const QDateTime& date);

private:
    void toggleRefreshFlag();

    // The outer key is the day, the inner one an hour; calendar searches mark a day under hour 0.
    std::map<QDate, std::map<int, bool>> m_recordMap;
    bool m_refreshFlag = false;
    // Both dates start at 1 January 1970, so choosing that very day first stores and emits
    // nothing.
    QDateTime m_selectionStartDate;
    QDateTime m_selectionEndDate;
};

} // namespace Corvane::Media
