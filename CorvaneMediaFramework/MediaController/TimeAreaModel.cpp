/*
 * Turns a window of epoch milliseconds and a width in pixels into list rows, one for each tick.
 * Both entry points first choose an interval. A refresh then drops the rows and walks from the
 * first grid instant to the window's end; an update with an unchanged interval keeps the rows
 * strictly inside the new window and grows the list at both ends. The chosen interval and its
 * spacings are shared state: stepping, depth, line height and text all read them, so they have to
 * belong to the same window as the rows.
 */
#include "TimeAreaModel.h"

#include <Locale/QLocaleManager.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVector>

#include <cmath>
#include <limits>

namespace Corvane::Media {

// Ascending, and each value divides the next: the first interval that fits is the finest one, and
// depthOf can walk down from the coarsest. The last value is 30 days and serves to measure
// spacing; steps between month ticks are calendar months.
const qint64 TimeAreaModel::kIntervals[kMonthIndex + 1] = {
    1000,    5000,    10000,    30000,    60000,    300000,   600000,
    1800000, 3600000, 10800000, 21600000, 43200000, 86400000, 2592000000LL};

namespace {

constexpr qint64 kHourMs = 3600000;
// Far more ticks than any width shows; a bound against absurd windows.
constexpr std::size_t kMaxTicks = 100000;

// With both window ends clamped to 0 or more, end - start cannot overflow, even when the end lies
// before the start.
qint64 SignedTime(qulonglong time)
{
    return time > static_cast<qulonglong>(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                             : static_cast<qint64>(time);
}

// The tick that updateTimeDataList puts before a window starting at 0 has a negative time, which
// is reported as 0.
qulonglong UnsignedTime(qint64 time)
{
    return time > 0 ? static_cast<qulonglong>(time) : 0;
}

QDateTime Local(qint64 time)
{
    return QDateTime::fromMSecsSinceEpoch(time);
}

} // namespace

TimeAreaModel::TimeAreaModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int TimeAreaModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ticks.size());
}

QVariant TimeAreaModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const TimeTick& tick = m_ticks[static_cast<std::size_t>(index.row())];
    switch (role) {
    case TimeRole:
        return UnsignedTime(tick.time);
    case DepthRole:
        return tick.depth;
    case RectWidthRole:
        return tick.rectWidth;
    case LineHeightRole:
        return lineHeight(tick);
    case TimeTextRole:
        return tickText(tick);
    default:
        return {};
    }
}

QHash<int, QByteArray> TimeAreaModel::roleNames() const
{
    return {{TimeRole, "time"},
            {DepthRole, "depth"},
            {RectWidthRole, "rectWidth"},
            {LineHeightRole, "lineHeight"},
            {TimeTextRole, "timeText"}};
}

// Takes the finest interval whose ticks lie more than width / 100 pixels apart, and at least 12.
// For one hour over 1000 px the limit is 12: 30 s gives 8.3 px and fails, 60 s gives 16.7 px and
// is chosen. On false the previous choice stays in place.
bool TimeAreaModel::chooseTickInterval(qint64 range, double width)
{
    if (range <= 0 || !std::isfinite(width) || width <= 0)
        return false;
    double spacing = width / 100;
    if (spacing < 12)
        spacing = 12;
    for (int index = 0; index <= kDayIndex; ++index) {
        const double px = double(kIntervals[index]) * width / double(range);
        // Days pass at half the spacing, so they hold out longer before the month fallback, which
        // is taken without a test.
        const bool fits = index == kDayIndex ? px > spacing / 2 : px > spacing;
        if (!fits)
            continue;
        m_baseSpacing = px;
        m_chosenIndex = index;
        m_chosenInterval = kIntervals[index];
        // The stored limit is halved as well, because lineHeight and tickText compare day ticks
        // with it.
        if (index == kDayIndex)
            spacing /= 2;
        m_minimumSpacing = spacing;
        return true;
    }
    m_chosenIndex = kMonthIndex;
    m_chosenInterval = kIntervals[kMonthIndex];
    m_baseSpacing = double(kIntervals[kMonthIndex]) / double(range) * width;
    m_minimumSpacing = spacing;
    return true;
}

// The early return is also needed for the arithmetic: an interval under an hour would make n zero
// and the remainder undefined, and with one hour n - 1 is 0, so every tick would move on by an
// hour.
qint64 TimeAreaModel::correctDaylightSaving(qint64 time) const
{
    // Steps of several hours that cross a daylight-saving change land an
    // hour off their grid; they are put back on it.
    if (m_chosenInterval <= kHourMs)
        return time;
    // With 3-hour steps, 00:00 plus 3 h lands on 04:00 when clocks go forward: 4 % 3 is 1, so it
    // goes back to 03:00. When they go back it lands on 02:00: 2 % 3 is n - 1, so it moves on to
    // 03:00.
    const int n = static_cast<int>(m_chosenInterval / kHourMs);
    const int h = Local(time).time().hour() % n;
    if (h == 1)
        return time - kHourMs;
    if (h == n - 1)
        return time + kHourMs;
    return time;
}

qint64 TimeAreaModel::nextTick(qint64 time) const
{
    const qint64 next =
        m_chosenIndex == kMonthIndex ? Local(time).addMonths(1).toMSecsSinceEpoch() : time + m_chosenInterval;
    return correctDaylightSaving(next);
}

qint64 TimeAreaModel::previousTick(qint64 time) const
{
    const qint64 previous =
        m_chosenIndex == kMonthIndex ? Local(time).addMonths(-1).toMSecsSinceEpoch() : time - m_chosenInterval;
    return correctDaylightSaving(previous);
}

// Cuts the start down to a whole second, minute or hour, then steps up to a multiple of the
// interval in local time. For 10-minute ticks, 10:07:30 becomes 10:07:00 and then 10:10:00.
qint64 TimeAreaModel::firstTick(qint64 start) const
{
    const QDateTime local = Local(start);
    const QTime clock = local.time();
    qint64 t = start;
    // Bounded steps: a zone whose day skips the wanted hour must not hang.
    constexpr int kMaxSteps = 120;
    if (m_chosenIndex == kMonthIndex) {
        // startOfDay gives the first valid instant of the date, which is not midnight in zones
        // that change their clocks then.
        t = QDate(local.date().year(), local.date().month(), 1).startOfDay().toMSecsSinceEpoch();
    } else if (m_chosenInterval < 60000) {
        t -= clock.msec();
        const int every = static_cast<int>(m_chosenInterval / 1000);
        for (int i = 0; i < kMaxSteps && Local(t).time().second() % every != 0; ++i)
            t += 1000;
    } else if (m_chosenInterval < kHourMs) {
        t -= clock.second() * 1000 + clock.msec();
        const int every = static_cast<int>(m_chosenInterval / 60000);
        for (int i = 0; i < kMaxSteps && Local(t).time().minute() % every != 0; ++i)
            t += 60000;
    } else {
        t -= qint64(clock.minute()) * 60000 + clock.second() * 1000 + clock.msec();
        const int every = static_cast<int>(m_chosenInterval / kHourMs);
        for (int i = 0; i < kMaxSteps && Local(t).time().hour() % every != 0; ++i)
            t += kHourMs;
    }
    // Cutting down can leave a grid instant before the window: 10:10:20 becomes 10:10:00, already
    // a multiple of ten minutes, so the following tick, 10:20:00, is taken.
    if (t < start)
        t = nextTick(t);
    return t;
}

// Walks down from the day to the first interval that divides the local time of day, stopping at
// the chosen one. With 1-minute ticks, 06:00 gets index 10 (6 h) and 06:05 gets index 5 (5 min).
// The first of a month still counts as a day here; lineHeight and tickText look at the date
// themselves.
int TimeAreaModel::depthOf(qint64 time) const
{
    if (m_chosenIndex >= kDayIndex)
        return m_chosenIndex;
    const qint64 m = Local(time).time().msecsSinceStartOfDay();
    int d = kDayIndex;
    while (d > m_chosenIndex) {
        if (m == 0 || m % kIntervals[d] == 0)
            break;
        --d;
    }
    return d;
}

void TimeAreaModel::rebuild(qint64 start, qint64 end, double width, bool usable)
{
    if (!m_ticks.empty()) {
        beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
        m_ticks.clear();
        endRemoveRows();
    }
    if (!usable)
        return;
    const double range = double(end - start);
    // Collected aside first, since beginInsertRows needs the final row count before m_ticks
    // changes.
    std::vector<TimeTick> ticks;
    qint64 previous = start;
    for (qint64 t = firstTick(start); t < end && ticks.size() < kMaxTicks;) {
        // The width is the distance in pixels from the previous tick, or from the window's start
        // for the first one.
        ticks.push_back({t, depthOf(t), static_cast<float>(double(t - previous) / range * width)});
        previous = t;
        const qint64 next = nextTick(t);
        // A step that does not advance would otherwise repeat the same instant up to kMaxTicks.
        if (next <= t)
            break;
        t = next;
    }
    if (ticks.empty())
        return;
    beginInsertRows(QModelIndex(), 0, static_cast<int>(ticks.size()) - 1);
    m_ticks = std::move(ticks);
    endInsertRows();
}

void TimeAreaModel::refreshTimeDataList(qulonglong visibleStartTime, qulonglong visibleEndTime, float controlWidth)
{
    const qint64 start = SignedTime(visibleStartTime);
    const qint64 end = SignedTime(visibleEndTime);
    const bool usable = chooseTickInterval(end - start, controlWidth);
    rebuild(start, end, controlWidth, usable);
}

void TimeAreaModel::updateTimeDataList(qulonglong visibleStartTime, qulonglong visibleEndTime, float controlWidth)
{
    const qint64 start = SignedTime(visibleStartTime);
    const qint64 end = SignedTime(visibleEndTime);
    // Read before chooseTickInterval overwrites it; the old rows can stay only if they lie on the
    // same grid.
    const qint64 interval = m_chosenInterval;
    const bool usable = chooseTickInterval(end - start, controlWidth);
    if (!usable || m_ticks.empty() || interval != m_chosenInterval) {
        rebuild(start, end, controlWidth, usable);
        return;
    }
    // Goes from the last row to the first, so that an erase does not shift the rows still to be
    // checked. Zero-width rows are the edge ticks of an earlier call and are added again below if
    // needed.
    for (int row = rowCount() - 1; row >= 0; --row) {
        const TimeTick& tick = m_ticks[static_cast<std::size_t>(row)];
        if (tick.rectWidth == 0 || tick.time <= start || tick.time >= end) {
            beginRemoveRows(QModelIndex(), row, row);
            m_ticks.erase(m_ticks.begin() + row);
            endRemoveRows();
        }
    }
    if (m_ticks.empty()) {
        rebuild(start, end, controlWidth, usable);
        return;
    }
    // Adds ticks until one lies at or before the start. With 1-minute ticks and a window from
    // 10:00:20, the front row ends up at 10:00:00.
    while (m_ticks.front().time > start && m_ticks.size() < kMaxTicks) {
        const qint64 t = previousTick(m_ticks.front().time);
        if (t >= m_ticks.front().time)
            break;
        beginInsertRows(QModelIndex(), 0, 0);
        m_ticks.insert(m_ticks.begin(), TimeTick{t, depthOf(t), 0});
        endInsertRows();
    }
    while (m_ticks.back().time < end && m_ticks.size() < kMaxTicks) {
        const qint64 t = nextTick(m_ticks.back().time);
        if (t <= m_ticks.back().time)
            break;
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_ticks.push_back(TimeTick{t, depthOf(t), 0});
        endInsertRows();
    }
    // All widths are measured anew, since the window has moved under the kept rows. p is the
    // position of the last inside tick, so the widths add up to each tick's x; edge ticks keep 0.
    const double range = double(end - start);
    double p = 0;
    for (TimeTick& tick : m_ticks) {
        if (start < tick.time && tick.time < end) {
            const double x = double(tick.time - start) / range * controlWidth;
            tick.rectWidth = static_cast<float>(x - p);
            p = x;
        } else {
            tick.rectWidth = 0;
        }
    }
    // Time and depth of a kept row cannot change while the interval is the same, so those roles
    // are left out.
    emit dataChanged(index(0), index(rowCount() - 1), QVector<int>{RectWidthRole, LineHeightRole, TimeTextRole});
}

// px is the distance between ticks of this depth, e the minimum spacing plus 5. For one hour over
// 1000 px, e is 17: plain minutes (16.7 px) get 0, five-minute ticks (83 px, under 16 * e = 272)
// get 7, and the full hour (1000 px) gets 8.
int TimeAreaModel::lineHeight(const TimeTick& tick) const
{
    const int depth = tick.depth < 0 || tick.depth > kMonthIndex ? m_chosenIndex : tick.depth;
    const qint64 c = kIntervals[depth];
    const double e = m_minimumSpacing + 5;
    const double b = m_baseSpacing;
    const double px = double(c) / double(m_chosenInterval) * b;
    if (depth == kMonthIndex)
        return 8;
    if (depth == kDayIndex) {
        // The first of a month, and a midnight among finer ticks, keep full height however tight
        // the spacing is.
        if (Local(tick.time).date().day() == 1 || depth != m_chosenIndex)
            return 8;
        return e > b ? 0 : 8;
    }
    if (depth == m_chosenIndex && e > b)
        return 0;
    if (depth == 11)
        return 16 * e > px ? 7 : 8;
    if (2 * e > px)
        return 5;
    return 16 * e > px ? 7 : 8;
}

// Uses the same measures as lineHeight, but a text below day depth needs 2 * e pixels. At 20 px a
// minute with e = 17, a minute tick has a line of 5 and no text.
QString TimeAreaModel::tickText(const TimeTick& tick) const
{
    const int depth = tick.depth < 0 || tick.depth > kMonthIndex ? m_chosenIndex : tick.depth;
    const qint64 c = kIntervals[depth];
    const double e = m_minimumSpacing + 5;
    const double px = double(c) / double(m_chosenInterval) * m_baseSpacing;
    const QDateTime local = Local(tick.time);
    if (depth == kMonthIndex || (depth == kDayIndex && local.date().day() == 1))
        return QLocaleManager::getInstance()->getMonth(local);
    if (depth == kDayIndex)
        return depth == m_chosenIndex && 2 * e > px ? QString() : local.toString(QStringLiteral("dd"));
    if (2 * e > px)
        return QString();
    if (c >= 60000)
        return local.toString(QStringLiteral("hh:mm"));
    return QString::number(local.time().second()) + QStringLiteral("s");
}

} // namespace Corvane::Media
