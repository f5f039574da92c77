/*
 * Turns recorded periods or smart-search hits into a painted strip, and answers seek and skip
 * questions from the same data. onSelectedChannelTimelineUpdated or setSmartSearchResult replaces
 * m_timeline; the former also rebuilds the ranges and overlaps of the ids. Both then emit
 * timelineUpdated and paint nothing themselves: the strip changes when refreshGraphDataList is
 * called with a window and a width, which fills m_blocks through addRecordBlock and ends in paint.
 * The seek methods read m_timeline and m_ranges directly and need no refresh first, while the
 * index accessors describe the last refresh.
 */
#include "GraphAreaModel.h"

#include "MediaControlModel.h"

#include <Define/CorvaneSmartSearchType.h>

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Corvane::Media {

namespace {

// Half the length of a drawn hit: a result at 10000 becomes the period 7000 to 13000.
constexpr qint64 kSmartSearchHalfSpanMs = 3000;

// Filtered codes keep the hue of their group but use alpha 76 of 255, so a faint event block lets
// the normal block painted below it show through.
QColor BlockColour(GraphAreaModel::qRecordType type)
{
    switch (type) {
    case GraphAreaModel::RecType_Normal:
        return QColor(141, 198, 63, 255);
    case GraphAreaModel::RecType_NormalFiltered:
        return QColor(141, 198, 63, 76);
    case GraphAreaModel::RecType_Event:
        return QColor(255, 0, 0, 255);
    case GraphAreaModel::RecType_EventFiltered:
        return QColor(255, 0, 0, 76);
    case GraphAreaModel::RecType_None:
        break;
    }
    return QColor(0, 0, 0, 0);
}

// Clamps instead of casting: a value above the signed maximum would otherwise turn negative and
// compare as earlier than every recording.
qint64 SignedTime(qulonglong time)
{
    return time > static_cast<qulonglong>(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                             : static_cast<qint64>(time);
}

// Negative times become 0, which callers read as "none", rather than wrapping to a huge unsigned
// time.
qulonglong UnsignedTime(qint64 time)
{
    return time > 0 ? static_cast<qulonglong>(time) : 0;
}

} // namespace

GraphAreaModel::GraphAreaModel(QObject* parent)
    : QObject(parent)
{
    // Registers the enum under this shorter spelling, without the outer namespaces, so that
    // lookups by that name find it too.
    qRegisterMetaType<qRecordType>("GraphAreaModel::qRecordType");
    RegisterTimelineMetaTypes();
}

// Call once for a sender: connections add up, and a second call would make both slots run twice
// for each signal.
void GraphAreaModel::connectMediaControlModelSignals(MediaControlModel* sender)
{
    if (!sender)
        return;
    connect(sender, &MediaControlModel::selectedTimelineUpdated, this,
            &GraphAreaModel::onSelectedChannelTimelineUpdated);
    connect(sender, &MediaControlModel::recordingTypeFilterChanged, this,
            &GraphAreaModel::onRecordingTypeFilterChanged);
}

void GraphAreaModel::setIsSmartSearchMode(bool on)
{
    if (on == m_isSmartSearchMode)
        return;
    // The mode is stored before any signal goes out, because a directly connected slot may refresh
    // at once and both the colours and the filter test depend on it.
    m_isSmartSearchMode = on;
    // A hit of a kind not in the filter is drawn faint and skipped over:
    // a graph that starts with none would show every hit so.
    if (on && m_smartSearchTypeFilter.isEmpty()) {
        using Type = CorvaneViewerDefine::CorvaneSmartSearchType::SmartSearchResultType;
        m_smartSearchTypeFilter = {int(Type::Pass), int(Type::Motion), int(Type::Enter), int(Type::Exit)};
        emit smartSearchTypeFilterChanged();
    }
    emit smartSearchModeChanged();
    emit timelineUpdated();
}

// The list names the types to show, so an empty list makes every hit count as filtered. The
// default set is put in only when the mode is switched on.
void GraphAreaModel::setSmartSearchTypeFilter(const QVariantList& filter)
{
    m_smartSearchTypeFilter = filter;
    emit timelineUpdated();
}

void GraphAreaModel::setGraphImage(const QImage& image)
{
    // QImage compares by content, so a refresh that paints the same pixels as before causes no
    // change signal.
    if (image == m_graphImage)
        return;
    m_graphImage = image;
    emit graphImageChanged();
}

// --- inputs ------------------------------------------------------------------

void GraphAreaModel::onSelectedChannelTimelineUpdated(const SelectedTimeline& selectedTimeline,
                                                      const OverlappedIdList& overlappedIdList)
{
    // A smart-search graph shows the search's hits (setSmartSearchResult),
    // not the recorded periods of the channel in focus.
    if (m_isSmartSearchMode)
        return;
    m_timeline = selectedTimeline;
    m_overlappedIdList = overlappedIdList;
    // The ranges must fit the new timeline before the signal: refreshGraphDataList trusts the
    // ordered flag for its binary search, and a directly connected slot may call it straight away.
    rebuildRanges();
    emit timelineUpdated();
}

void GraphAreaModel::onRecordingTypeFilterChanged(uint filter)
{
    if (filter == m_filter)
        return;
    // Ranges and overlaps do not depend on types, so a new filter needs a redraw but no rebuild.
    m_filter = filter;
    emit timelineUpdated();
}

// Derives from m_timeline the outer limits of each id and the spans shared by two ids. Overlaps
// compare those outer limits, not single periods: id 0 with 100 to 500 and id 1 with 400 to 900
// give the overlap 400 to 500, even if one of them has a gap there.
void GraphAreaModel::rebuildRanges()
{
    m_ranges.clear();
    for (const auto& [id, periods] : m_timeline) {
        Range range;
        for (std::size_t k = 0; k < periods.size(); ++k) {
            const auto& period = periods[k];
            // A limit of 0 means not set yet, so the first period always supplies both limits. An
            // id with no periods keeps 0 and 0.
            if (range.first == 0 || period.startTime < range.first)
                range.first = period.startTime;
            if (range.last == 0 || period.endTime > range.last)
                range.last = period.endTime;
            // Starts in order are not enough. With 10 to 50 followed by 20 to 30 the end goes
            // back, and a binary search on end times could then skip a period that is visible.
            if (k > 0 && (period.startTime < periods[k - 1].startTime || period.endTime < periods[k - 1].endTime))
                range.ordered = false;
        }
        m_ranges[id] = range;
    }
    m_overlaps.clear();
    for (auto a = m_ranges.cbegin(); a != m_ranges.cend(); ++a) {
        // Starting after a visits each pair of ids once and never pairs an id with itself.
        for (auto b = std::next(a); b != m_ranges.cend(); ++b) {
            if (a->second.first <= b->second.last && b->second.first <= a->second.last)
                m_overlaps.emplace_back(std::max(a->second.first, b->second.first),
                                        std::min(a->second.last, b->second.last));
        }
    }
    // The merge in refreshGraphDataList extends one pending block from left to right and relies on
    // ascending starts.
    std::sort(m_overlaps.begin(), m_overlaps.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });
}

// Each entry is a list of a time and a type; entries that are no list or have fewer than two items
// are dropped. All hits go under the single key -1. m_ranges is left alone here, which is why
// findRecordBlock skips its range test in smart-search mode.
void GraphAreaModel::setSmartSearchResult(const QVariantList& resultList)
{
    std::vector<Device::ChannelTimeline> periods;
    for (const QVariant& entry : resultList) {
        if (!entry.canConvert<QVariantList>())
            continue;
        const QVariantList result = entry.toList();
        if (result.size() < 2)
            continue;
        Device::ChannelTimeline period;
        bool isNumber = false;
        const qlonglong time = result.at(0).toLongLong(&isNumber);
        // A time that is not a number leaves the period with its default times; the entry is still
        // kept.
        if (isNumber) {
            period.startTime = time - kSmartSearchHalfSpanMs;
            period.endTime = time + kSmartSearchHalfSpanMs;
        }
        bool isType = false;
        const int type = result.at(1).toInt(&isType);
        period.type = isType ? type : 0;
        periods.push_back(period);
    }
    // findRecordBlock takes the first match going forward and the last match going back, so the
    // nearest hit is found only if the list is in time order.
    std::sort(periods.begin(), periods.end(),
              [](const auto& left, const auto& right) { return left.startTime < right.startTime; });
    SelectedTimeline timeline;
    timeline.emplace(-1, std::move(periods));
    m_timeline = std::move(timeline);
    emit timelineUpdated();
}

// --- type filter ---------------------------------------------------------------

bool GraphAreaModel::isRecordTypeFiltered(int type) const
{
    if (m_isSmartSearchMode) {
        for (const QVariant& entry : m_smartSearchTypeFilter)
            if (entry == QVariant(type))
                return false;
        return true;
    }
    const uint bits = static_cast<uint>(type);
    return (bits & m_filter) != bits;
}

bool GraphAreaModel::isShown(int type, bool ignoreTypeFilter) const
{
    return ignoreTypeFilter || !isRecordTypeFiltered(type);
}

// --- drawing -------------------------------------------------------------------

void GraphAreaModel::refreshGraphDataList(qulonglong visibleStartTime, qulonglong visibleEndTime, float controlWidth,
                                          int overlappedId)
{
    // Cleared before the early returns, so that the counts never describe blocks of an earlier
    // window.
    m_blocks.clear();
    m_overlappedBlocks.clear();
    Refresh refresh;
    refresh.start = SignedTime(visibleStartTime);
    refresh.end = SignedTime(visibleEndTime);
    // A width below one pixel (or not a number) gives no image; a window of
    // no length gives the background alone.
    if (!std::isfinite(controlWidth) || controlWidth < 1) {
        setGraphImage(QImage());
        return;
    }
    refresh.width = controlWidth;
    refresh.range = static_cast<double>(refresh.end) - static_cast<double>(refresh.start);
    // Also keeps the divisions by refresh.range below from dividing by zero.
    if (refresh.end <= refresh.start) {
        paint(static_cast<int>(controlWidth));
        return;
    }
    // The comparisons are strict: an overlap that merely touches an edge of the window has nothing
    // to show.
    for (const auto& overlap : m_overlaps)
        if (overlap.first < refresh.end && overlap.second > refresh.start)
            refresh.visibleOverlaps.push_back(overlap);

    // Ids in ascending order: where every id is drawn whole, the higher
    // id's blocks lie over the lower id's.
    std::vector<int> ids;
    ids.reserve(m_timeline.size());
    for (const auto& entry : m_timeline)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        // An id of -1 selects all ids, so nothing is cut out where they overlap.
        const bool selected = overlappedId == id || overlappedId == -1;
        refresh.normal = GraphBlock();
        refresh.event = GraphBlock();
        refresh.normalList.clear();
        refresh.eventList.clear();
        const auto& periods = m_timeline.at(id);
        auto first = periods.begin();
        auto last = periods.end();
        const auto range = m_ranges.find(id);
        if (range != m_ranges.end() && range->second.ordered) {
            // A day's window of a month's list: skip to the periods it shows.
            first = std::partition_point(first, last, [&](const auto& p) { return p.endTime <= refresh.start; });
            // For the window 100 to 200 and the periods 0-50, 60-120, 130-180 and 210-250, first
            // stops at 60-120 and last at 210-250, leaving two to draw. Lists that are not ordered
            // are walked whole, and addRecordBlock rejects what lies outside.
            last = std::partition_point(first, last, [&](const auto& p) { return p.startTime < refresh.end; });
        }
        for (auto period = first; period != last; ++period)
            addRecordBlock(refresh, period->startTime, period->endTime, period->type, selected);
        // addRecordBlock stores a block only when the next one cannot join it, so the last block
        // of each group is still pending here. A start time of 0 marks an accumulator that was
        // never filled.
        if (refresh.event.startTime != 0)
            refresh.eventList.push_back(refresh.event);
        if (refresh.normal.startTime != 0)
            refresh.normalList.push_back(refresh.normal);
        // An id's event blocks lie over its normal blocks.
        m_blocks.insert(m_blocks.end(), refresh.normalList.begin(), refresh.normalList.end());
        m_blocks.insert(m_blocks.end(), refresh.eventList.begin(), refresh.eventList.end());
    }

    // The overlay: visible overlaps merged to whole-pixel blocks.
    int a = 0;
    // a and b are the edges of the pending block, and b == 0 means there is none yet. With 1000 ms
    // on 100 pixels, overlaps at 200-300 and 300-450 map to 20-30 and 30-45; the second starts at
    // b, not beyond it, so the two become one block from 20 to 45.
    int b = 0;
    for (const auto& overlap : refresh.visibleOverlaps) {
        const double x1 =
            overlap.first > refresh.start ? (overlap.first - refresh.start) * refresh.width / refresh.range : 0.0;
        double x2 =
            overlap.second < refresh.end ? (overlap.second - refresh.start) * refresh.width / refresh.range
                                         : refresh.width;
        // Widens a very short overlap so that it survives the cut to whole pixels. One that
        // reaches the right edge is left as it is, to stay inside the strip.
        if (x2 != refresh.width && x2 - x1 < 1)
            x2 += 1;
        if (x2 < a || x1 > b) {
            if (b != 0)
                m_overlappedBlocks.push_back({static_cast<float>(a), static_cast<float>(b), RecType_None, 0, 0});
            a = static_cast<int>(x1);
            b = static_cast<int>(x2);
        } else {
            if (x1 <= a)
                a = static_cast<int>(x1);
            if (x2 >= b)
                b = static_cast<int>(x2);
        }
    }
    if (b != 0)
        m_overlappedBlocks.push_back({static_cast<float>(a), static_cast<float>(b), RecType_None, 0, 0});

    paint(static_cast<int>(controlWidth));
}

// Maps one period to pixels and joins it to the running block of its group, or closes that block
// and starts another. Calls must come one id at a time, since refresh holds the accumulators of
// the current id.
void GraphAreaModel::addRecordBlock(Refresh& refresh, qint64 start, qint64 end, int type, bool selected) const
{
    if (end <= refresh.start || start >= refresh.end)
        return;
    if (!m_isSmartSearchMode && !selected) {
        // Where two ids overlap only the selected id is drawn.
        for (const auto& overlap : refresh.visibleOverlaps) {
            // Cuts the shared span out of an id that is not selected and draws the rest by
            // recursion: 100 to 500 with the overlap 200 to 300 leaves 100 to 200 and 300 to 500.
            // The recursion ends because neither piece meets this overlap again, while each is
            // still tested against the others.
            if (overlap.first < end && start < overlap.second) {
                if (overlap.first > start)
                    addRecordBlock(refresh, start, overlap.first, type, selected);
                if (end > overlap.second)
                    addRecordBlock(refresh, overlap.second, end, type, selected);
                return;
            }
        }
    }
    // A window of 1000 to 2000 on 200 pixels puts the period 1250 to 1500 at 50 to 100. Parts
    // outside the window are clipped to 0 and to the full width.
    const double x1 = start > refresh.start ? (start - refresh.start) * refresh.width / refresh.range : 0.0;
    double x2 = end < refresh.end ? (end - refresh.start) * refresh.width / refresh.range : refresh.width;
    // paint cuts widths down to whole pixels, so a period 0.4 pixels wide would vanish without the
    // added pixel.
    if (x2 - x1 < 1)
        x2 += 1;

    // Normal and event periods run in separate accumulators, so a short event does not split the
    // normal block around it.
    qRecordType code;
    GraphBlock* accumulator;
    std::vector<GraphBlock>* list;
    if (m_isSmartSearchMode) {
        code = isRecordTypeFiltered(type) ? RecType_EventFiltered : RecType_Event;
        accumulator = &refresh.event;
        list = &refresh.eventList;
    } else if (isNormalGroup(type)) {
        code = isRecordTypeFiltered(type) ? RecType_NormalFiltered : RecType_Normal;
        accumulator = &refresh.normal;
        list = &refresh.normalList;
    } else {
        code = type != 0 && isRecordTypeFiltered(type) ? RecType_EventFiltered : RecType_Event;
        accumulator = &refresh.event;
        list = &refresh.eventList;
    }
    const float left = static_cast<float>(x1);
    const float right = static_cast<float>(x2);
    // Joins blocks of equal code that touch or overlap in pixels: 50-100 followed by 100-120
    // becomes 50-120. A fresh accumulator has RecType_None, which is never a code here, so the
    // first period always starts a new block.
    if (accumulator->type == code && right >= accumulator->startPosition && left <= accumulator->endPosition) {
        if (left <= accumulator->startPosition) {
            accumulator->startPosition = left;
            accumulator->startTime = start;
        }
        if (right >= accumulator->endPosition) {
            accumulator->endPosition = right;
            accumulator->endTime = end;
        }
        return;
    }
    if (accumulator->startTime != 0)
        list->push_back(*accumulator);
    *accumulator = GraphBlock{left, right, code, start, end};
}

void GraphAreaModel::paint(int width)
{
    QImage image(width, kGraphHeight, QImage::Format_ARGB32);
    // QImage is null when the size cannot be allocated; painting on it would not work, so the
    // graph becomes empty.
    if (image.isNull()) {
        setGraphImage(QImage());
        return;
    }
    image.fill(QColor(49, 49, 49, 255));
    {
        // The inner scope ends the painter before the image is handed on, as copying a QImage that
        // is still being painted on forces a deep copy.
        QPainter painter(&image);
        for (const GraphBlock& block : m_blocks) {
            // Blocks are filled in list order, so later ones cover or blend over earlier ones.
            const QRect rect(static_cast<int>(block.startPosition), 0,
                             static_cast<int>(block.endPosition - block.startPosition), kGraphHeight);
            painter.fillRect(rect, BlockColour(block.type));
        }
    }
    setGraphImage(image);
}

// Positions are pixels from the left edge of the last refreshed window. An index out of range
// gives 0 here and in graphWidth, and RecType_None in recordType.
float GraphAreaModel::graphStartPosition(int index) const
{
    if (index < 0 || index >= graphDataCount())
        return 0;
    return m_blocks[static_cast<std::size_t>(index)].startPosition;
}

float GraphAreaModel::graphWidth(int index) const
{
    if (index < 0 || index >= graphDataCount())
        return 0;
    const GraphBlock& block = m_blocks[static_cast<std::size_t>(index)];
    return block.endPosition - block.startPosition;
}

GraphAreaModel::qRecordType GraphAreaModel::recordType(int index) const
{
    if (index < 0 || index >= graphDataCount())
        return RecType_None;
    return m_blocks[static_cast<std::size_t>(index)].type;
}

// Overlap blocks are not part of the painted strip; a view has to place them itself with this
// position and overlappedWidth.
float GraphAreaModel::overlappedStartPosition(int index) const
{
    if (index < 0 || index >= overlappedDataCount())
        return 0;
    return m_overlappedBlocks[static_cast<std::size_t>(index)].startPosition;
}

float GraphAreaModel::overlappedWidth(int index) const
{
    if (index < 0 || index >= overlappedDataCount())
        return 0;
    const GraphBlock& block = m_overlappedBlocks[static_cast<std::size_t>(index)];
    return block.endPosition - block.startPosition;
}

// --- seek and skip rules ---------------------------------------------------------

qulonglong GraphAreaModel::getValidSeekTime(int overlappedId, qulonglong seekTime, bool searchForward,
                                            bool ignoreTypeFilter) const
{
    const auto found = m_timeline.find(overlappedId);
    if (found == m_timeline.end())
        return 0;
    const qint64 t = SignedTime(seekTime);
    bool any = false;
    qint64 best = 0;
    for (const auto& period : found->second) {
        if (!isShown(period.type, ignoreTypeFilter))
            continue;
        if (searchForward ? period.endTime < t : period.startTime > t)
            continue;
        if (period.startTime <= t && t <= period.endTime)
            return seekTime;
        if (!any || (searchForward ? period.startTime < best : period.endTime > best))
            best = searchForward ? period.startTime : period.endTime;
        any = true;
    }
    return any ? UnsignedTime(best) : 0;
}

// Finds the furthest edge among the shown periods that hold the current time. With 100-300 and
// 200-500 at 250 the answer is 500 forward and 100 backward. Periods are not chained: with 100-300
// and 300-500 at 200 the forward answer is 300.
qulonglong GraphAreaModel::getCurrentRecordBlockEndTime(qulonglong currentTime, bool searchForward,
                                                        bool ignoreTypeFilter, int overlappedId) const
{
    const auto found = m_timeline.find(overlappedId);
    if (found == m_timeline.end())
        return 0;
    const qint64 t = SignedTime(currentTime);
    bool any = false;
    qint64 best = 0;
    for (const auto& period : found->second) {
        if (!isShown(period.type, ignoreTypeFilter) || period.startTime > t || t > period.endTime)
            continue;
        if (!any || (searchForward ? period.endTime > best : period.startTime < best))
            best = searchForward ? period.endTime : period.startTime;
        any = true;
    }
    return any ? UnsignedTime(best) : 0;
}

// Finds the next shown period that lies wholly on one side of the time, so a period running across
// it is passed over. One that starts (forward) or ends (backward) exactly at the time counts.
// getStartTime only picks which edge of the found period is returned.
qint64 GraphAreaModel::findRecordBlock(qint64 time, bool searchForward, bool getStartTime, bool ignoreTypeFilter,
                                       int overlappedId) const
{
    const auto found = m_timeline.find(overlappedId);
    if (found == m_timeline.end())
        return 0;
    if (!m_isSmartSearchMode) {
        const auto range = m_ranges.find(overlappedId);
        if (range == m_ranges.end())
            return 0;
        // Nothing can lie beyond the outer limits of the id, so the walk is saved.
        if (searchForward ? time > range->second.last : time < range->second.first)
            return 0;
    }
    const Device::ChannelTimeline* hit = nullptr;
    for (const auto& period : found->second) {
        if (!isShown(period.type, ignoreTypeFilter))
            continue;
        if (searchForward && period.startTime >= time) {
            hit = &period;
            break;
        }
        // No break here: going back, the last match in the list is the nearest one.
        if (!searchForward && period.endTime <= time)
            hit = &period;
    }
    if (!hit)
        return 0;
    return getStartTime ? hit->startTime : hit->endTime;
}

// Any block of the requested id wins over the other ids, even if theirs is nearer. The id that
// supplied the answer is left in m_nextRecordOverlappedId for the caller to read afterwards; if
// nothing is found it stays the requested id.
qulonglong GraphAreaModel::getNextRecordBlockTime(qulonglong currentTime, bool searchForward, bool getStartTime,
                                                  bool ignoreTypeFilter, int overlappedId)
{
    m_nextRecordOverlappedId = overlappedId;
    const qint64 t = SignedTime(currentTime);
    const qint64 own = findRecordBlock(t, searchForward, getStartTime, ignoreTypeFilter, overlappedId);
    if (own != 0)
        return UnsignedTime(own);
    // All hits share one key, so there is no other id to try.
    if (m_isSmartSearchMode)
        return 0;
    // The first other id in id order that has a block wins.
    for (const auto& entry : m_ranges) {
        if (entry.first == overlappedId)
            continue;
        const qint64 other = findRecordBlock(t, searchForward, getStartTime, ignoreTypeFilter, entry.first);
        if (other != 0) {
            m_nextRecordOverlappedId = entry.first;
            return UnsignedTime(other);
        }
    }
    return 0;
}

// Gives the outer limit of the id in the search direction, regardless of gaps and of the type
// filter.
qulonglong GraphAreaModel::getCurrentOverlappedIdTime(bool searchForward, int overlappedId) const
{
    const auto range = m_ranges.find(overlappedId);
    if (range == m_ranges.end())
        return 0;
    return UnsignedTime(searchForward ? range->second.last : range->second.first);
}

// Picks, among the other ids whose range holds the time, the one reaching furthest in the search
// direction. At 400, with id 1 covering 100-500 and id 2 covering 300-900, forward takes id 2 and
// backward id 1. The choice is also left in m_nextRecordOverlappedId.
qulonglong GraphAreaModel::getNextOverlappedIdTime(qulonglong currentTime, bool searchForward, int overlappedId)
{
    m_nextRecordOverlappedId = overlappedId;
    const qint64 t = SignedTime(currentTime);
    bool chosen = false;
    int choice = -1;
    qint64 best = 0;
    for (const auto& [id, range] : m_ranges) {
        if (id == overlappedId || range.first > t || t > range.last)
            continue;
        // Equal limits count as better, so on a tie the higher id wins.
        const bool better = !chosen || (searchForward ? range.last >= best : range.first <= best);
        if (better) {
            chosen = true;
            choice = id;
            best = searchForward ? range.last : range.first;
            m_nextRecordOverlappedId = id;
        }
    }
    if (!chosen)
        return 0;
    const auto found = m_timeline.find(choice);
    if (found == m_timeline.end())
        return 0;
    for (const auto& period : found->second)
        if (period.startTime <= t && t <= period.endTime)
            return currentTime;
    // The range holds the time but no period does, so it falls in a gap: forward goes to the start
    // of the next period, backward to the end of the previous one, whatever its type.
    return UnsignedTime(findRecordBlock(t, searchForward, searchForward, true, choice));
}

QVariantList GraphAreaModel::getOverlappedIdList(qulonglong currentTime) const
{
    const qint64 t = SignedTime(currentTime);
    std::vector<int> ids;
    // Both limits are included, and a gap inside the range still counts as covered.
    for (const auto& [id, range] : m_ranges)
        if (range.first <= t && t <= range.last)
            ids.push_back(id);
    return sortByOverlappedIdOrder(std::move(ids));
}

QVariantList GraphAreaModel::getOverlappedIdList(qulonglong startTime, qulonglong endTime) const
{
    const qint64 start = SignedTime(startTime);
    const qint64 end = SignedTime(endTime);
    std::vector<int> ids;
    // Unlike the test for a single time, a range that only touches an edge of the window is left
    // out.
    for (const auto& [id, range] : m_ranges)
        if (range.first < end && range.last > start)
            ids.push_back(id);
    return sortByOverlappedIdOrder(std::move(ids));
}

// Orders ids by their place in m_overlappedIdList and puts unlisted ones last. With the list 2, 0
// the ids 0, 1, 2 come out as 2, 0, 1. The stable sort keeps unlisted ids in the ascending order
// in which m_ranges supplied them.
QVariantList GraphAreaModel::sortByOverlappedIdOrder(std::vector<int> ids) const
{
    const auto position = [this](int id) {
        const auto at = std::find(m_overlappedIdList.begin(), m_overlappedIdList.end(), id);
        return at == m_overlappedIdList.end() ? std::numeric_limits<std::ptrdiff_t>::max()
                                              : at - m_overlappedIdList.begin();
    };
    std::stable_sort(ids.begin(), ids.end(), [&](int left, int right) { return position(left) < position(right); });
    QVariantList list;
    for (int id : ids)
        list.append(id);
    return list;
}

} // namespace Corvane::Media
