/*
 * Cuts a visible time window into ruler labels and serves them as rows of a flat list model.
 * refreshDateDataList picks a level from the window's length, rounds the start down, then walks
 * from boundary to boundary with nextLabelTime, turning times into pixel widths. makeLabel reads
 * m_level, so the level has to be set before labels are built. Old rows are removed before new
 * ones go in.
 */
#include "DateAreaModel.h"

#include <Locale/QLocaleManager.h>

#include <QDate>
#include <QTime>

#include <cmath>
#include <limits>

namespace Corvane::Media {

namespace {

// Shortest window of levels 0 to 8 in milliseconds: 62, 20, 6 and 2 days, 16, 6 and 2 hours, 30
// and 8 minutes. levelFor takes the first bound that fits, so the descending order matters.
constexpr qulonglong kLevelBounds[] = {5356800000ULL, 1728000000ULL, 518400000ULL, 172800000ULL, 57600000ULL,
                                       21600000ULL,   7200000ULL,    1800000ULL,   480000ULL};
constexpr int kLevels = 10;
constexpr std::size_t kMaxLabels = 10000;

qint64 SignedTime(qulonglong time)
{
    return time > static_cast<qulonglong>(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                             : static_cast<qint64>(time);
}

qulonglong UnsignedTime(qint64 time)
{
    return time > 0 ? static_cast<qulonglong>(time) : 0;
}

// Steps a local time by seconds on the epoch scale, so an hour is an hour
// also across a daylight-saving change.
QDateTime AddSeconds(const QDateTime& time, int seconds)
{
    return QDateTime::fromMSecsSinceEpoch(time.toMSecsSinceEpoch() + qint64(seconds) * 1000);
}

} // namespace

DateAreaModel::DateAreaModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int DateAreaModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_labels.size());
}

QVariant DateAreaModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const DateLabel& label = m_labels[static_cast<std::size_t>(index.row())];
    switch (role) {
    case WidthRole:
        return label.width;
    case DateTextRole:
        return label.dateText;
    case TimeTextRole:
        return label.timeText;
    case EvenNumberStyleRole:
        return label.evenNumberStyle;
    case StartTimeRole:
        return UnsignedTime(label.startTime);
    case EndTimeRole:
        return UnsignedTime(label.endTime);
    default:
        return {};
    }
}

QHash<int, QByteArray> DateAreaModel::roleNames() const
{
    return {{WidthRole, "width"},
            {DateTextRole, "dateText"},
            {TimeTextRole, "timeText"},
            {EvenNumberStyleRole, "evenNumberStyle"},
            {StartTimeRole, "startTime"},
            {EndTimeRole, "endTime"}};
}

int DateAreaModel::levelFor(qulonglong range)
{
    // A 24-hour window is 86400000, below the 2-day bound but above the 16-hour one, so level 4.
    // Under 8 minutes, 0 included, nothing fits and level 9 remains.
    for (int level = 0; level < kLevels - 1; ++level)
        if (range >= kLevelBounds[level])
            return level;
    return kLevels - 1;
}

QDateTime DateAreaModel::nextLabelTime(const QDateTime& time, int level)
{
    QDateTime next = time;
    switch (level) {
    case 0:
        return time.addMonths(1);
    case 1:
        // Stops on day 1, 11 or 21. The step comes before the test, so a time already on a
        // boundary still moves on.
        do {
            next = next.addDays(1);
        } while (next.date().day() != 1 && next.date().day() != 11 && next.date().day() != 21);
        return next;
    case 2:
        // Stops on days 1, 4, 7 and so on up to 28. Day 31 has the same remainder, but the limit
        // excludes it, so the label from the 28th runs to the 1st.
        do {
            next = next.addDays(1);
        } while (!(next.date().day() % 3 == 1 && next.date().day() <= 28));
        return next;
    case 3:
        return time.addDays(1);
    case 4:
    case 5:
        do {
            next = AddSeconds(next, 3600);
        } while (next.time().hour() % (level == 4 ? 8 : 3) != 0);
        return next;
    case 6:
        return AddSeconds(time, 3600);
    case 7:
    case 8:
        // From 10:07 the next stop is 10:15 at level 7 and 10:08 at level 8.
        do {
            next = AddSeconds(next, 60);
        } while (next.time().minute() % (level == 7 ? 15 : 4) != 0);
        return next;
    default:
        return AddSeconds(time, 60);
    }
}

DateAreaModel::DateLabel DateAreaModel::makeLabel(const QDateTime& start, const QDateTime& next) const
{
    QLocaleManager* locale = QLocaleManager::getInstance();
    DateLabel label;
    label.startTime = start.toMSecsSinceEpoch();
    label.endTime = next.toMSecsSinceEpoch();
    if (m_level == 0) {
        label.dateText = locale->getYearMonth(start);
        label.evenNumberStyle = start.date().month() % 2 == 0;
        return label;
    }
    label.dateText = locale->getDate(start);
    if (m_level >= 4)
        label.timeText = start.toString(QStringLiteral("hh:mm"));
    // Adding the year keeps days alternating past a 365-day year: 31 December 2023 gives 365 +
    // 2023, even, and 1 January 2024 gives 1 + 2024, odd. Levels without a branch keep the flag
    // false.
    if (m_level == 3)
        label.evenNumberStyle = (start.date().dayOfYear() + start.date().year()) % 2 == 0;
    else if (m_level == 6)
        label.evenNumberStyle = start.time().hour() % 2 == 0;
    else if (m_level == 9)
        label.evenNumberStyle = start.time().minute() % 2 == 0;
    return label;
}

void DateAreaModel::refreshDateDataList(qulonglong visibleStartTime, qulonglong visibleEndTime, float controlWidth)
{
    // Qt's row calls need a last row not below the first, so an empty list skips them.
    if (!m_labels.empty()) {
        beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
        m_labels.clear();
        endRemoveRows();
    }
    const qint64 start = SignedTime(visibleStartTime);
    const qint64 end = SignedTime(visibleEndTime);
    const qulonglong range = end > start ? static_cast<qulonglong>(end - start) : 0;
    m_level = levelFor(range);
    // An unusable width leaves the model empty, with m_level already updated.
    if (!std::isfinite(controlWidth) || controlWidth <= 0)
        return;

    QDateTime t = QDateTime::fromMSecsSinceEpoch(start);
    // Levels 1, 2, 4 and 5 round to the day or hour, not to their own grid: a level 5 window from
    // 10:20 begins with a label from 10:00 to 12:00.
    switch (m_level) {
    case 0:
        t = QDate(t.date().year(), t.date().month(), 1).startOfDay();
        break;
    case 1:
    case 2:
    case 3:
        t = t.date().startOfDay();
        break;
    case 4:
    case 5:
    case 6:
        t = t.addMSecs(-(qint64(t.time().minute()) * 60000 + t.time().second() * 1000 + t.time().msec()));
        break;
    default:
        t = t.addMSecs(-(qint64(t.time().second()) * 1000 + t.time().msec()));
        break;
    }

    std::vector<DateLabel> labels;
    if (range == 0) {
        // A window of no length: one label over the whole width.
        DateLabel label = makeLabel(t, nextLabelTime(t, m_level));
        label.width = controlWidth;
        labels.push_back(label);
    } else {
        double x = 0;
        // A window of centuries at month labels stays bounded too.
        while (x < controlWidth && labels.size() < kMaxLabels) {
            const QDateTime next = nextLabelTime(t, m_level);
            const qint64 nextTime = next.toMSecsSinceEpoch();
            if (nextTime <= t.toMSecsSinceEpoch())
                break; // no step forward: never loop
            // For 10:30 to 14:30 on 400 pixels (level 6), the 10:00 label ends at 11:00, so 30 of
            // 240 minutes give 50 pixels; three labels of 100 follow and the 14:00 one is cut to
            // 50. Taking controlWidth itself as the last edge lets x reach it exactly and end the
            // loop.
            const double nextX = nextTime < end ? double(nextTime - start) / double(range) * controlWidth
                                                : double(controlWidth);
            DateLabel label = makeLabel(t, next);
            label.width = static_cast<float>(nextX - x);
            labels.push_back(label);
            x = nextX;
            t = next;
        }
    }
    if (labels.empty())
        return;
    beginInsertRows(QModelIndex(), 0, static_cast<int>(labels.size()) - 1);
    m_labels = std::move(labels);
    endInsertRows();
}

} // namespace Corvane::Media
