#pragma once

#include "TimelineTypes.h"

#include <QImage>
#include <QObject>
#include <QVariantList>

#include <map>
#include <utility>
#include <vector>

namespace Corvane::Media {

class MediaControlModel;

// The record graph of the single-channel timeline: paints the recorded
// periods of the visible window into one strip image (one block per run of
// equal code at pixel resolution, not one item per period), marks where two
// overlapped recordings cover the same time, and answers where a seek may
// land, where the current block ends and where the next one starts.
//
// A second instance serves the smart-search graph: its periods are the
// results of the smart search (6 s around each result time under key -1).
//
// Times are milliseconds since the epoch; a time answer of 0 means "none".
//
// Threads: GUI thread only.
class GraphAreaModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int graphDataCount READ graphDataCount CONSTANT)
    Q_PROPERTY(qulonglong firstRecordTime READ firstRecordTime CONSTANT)
    Q_PROPERTY(qulonglong lastRecordTime READ lastRecordTime CONSTANT)
    Q_PROPERTY(bool isSmartSearchMode READ isSmartSearchMode WRITE setIsSmartSearchMode NOTIFY smartSearchModeChanged)
    Q_PROPERTY(QVariantList smartSearchTypeFilter READ smartSearchTypeFilter WRITE setSmartSearchTypeFilter NOTIFY
                   smartSearchTypeFilterChanged)
    Q_PROPERTY(QImage graphImage READ graphImage WRITE setGraphImage NOTIFY graphImageChanged)
    Q_PROPERTY(int overlappedDataCount READ overlappedDataCount CONSTANT)
    Q_PROPERTY(int nextRecordOverlappedId READ nextRecordOverlappedId CONSTANT)

public:
    enum qRecordType {
        RecType_None = 0,
        RecType_Normal = 1,
        RecType_Event = 2,
        RecType_NormalFiltered = 3,
        RecType_EventFiltered = 4,
    };
    Q_ENUM(qRecordType)

    static constexpr int kGraphHeight = 6;

    struct GraphBlock
    {
        float startPosition = 0;
        float endPosition = 0;
        qRecordType type = RecType_None;
        qint64 startTime = 0;
        qint64 endTime = 0;
    };

    explicit GraphAreaModel(QObject* parent = nullptr);

    int graphDataCount() const { return static_cast<int>(m_blocks.size()); }
    qulonglong firstRecordTime() const { return 0; }
    qulonglong lastRecordTime() const { return 0; }
    bool isSmartSearchMode() const { return m_isSmartSearchMode; }
    // Entering smart-search mode shows every kind of hit until a filter is set.
    void setIsSmartSearchMode(bool on);
    QVariantList smartSearchTypeFilter() const { return m_smartSearchTypeFilter; }
    void setSmartSearchTypeFilter(const QVariantList& filter);
    QImage graphImage() const { return m_graphImage; }
    void setGraphImage(const QImage& image);
    int overlappedDataCount() const { return static_cast<int>(m_overlappedBlocks.size()); }
    int nextRecordOverlappedId() const { return m_nextRecordOverlappedId; }

    Q_INVOKABLE void refreshGraphDataList(qulonglong visibleStartTime, qulonglong visibleEndTime, float controlWidth,
                                          int overlappedId = -1);
    Q_INVOKABLE float graphStartPosition(int index) const;
    Q_INVOKABLE float graphWidth(int index) const;
    Q_INVOKABLE Corvane::Media::GraphAreaModel::qRecordType recordType(int index) const;
    Q_INVOKABLE void connectMediaControlModelSignals(Corvane::Media::MediaControlModel* sender);
    Q_INVOKABLE qulonglong getCurrentRecordBlockEndTime(qulonglong currentTime, bool searchForward,
                                                        bool ignoreTypeFilter = false, int overlappedId = -1) const;
    Q_INVOKABLE qulonglong getNextRecordBlockTime(qulonglong currentTime, bool searchForward, bool getStartTime,
                                                  bool ignoreTypeFilter = false, int overlappedId = -1);
    Q_INVOKABLE qulonglong getCurrentOverlappedIdTime(bool searchForward, int overlappedId) const;
    Q_INVOKABLE qulonglong getNextOverlappedIdTime(qulonglong currentTime, bool searchForward, int overlappedId);
    Q_INVOKABLE void setSmartSearchResult(const QVariantList& resultList);
    Q_INVOKABLE float overlappedStartPosition(int index) const;
    Q_INVOKABLE float overlappedWidth(int index) const;
    Q_INVOKABLE QVariantList getOverlappedIdList(qulonglong currentTime) const;
    Q_INVOKABLE QVariantList getOverlappedIdList(qulonglong startTime, qulonglong endTime) const;
    Q_INVOKABLE qulonglong getValidSeekTime(int overlappedId, qulonglong seekTime, bool searchForward,
                                            bool ignoreTypeFilter = false) const;

    const std::vector<GraphBlock>& blocks() const { return m_blocks; }
    const std::vector<std::pair<qint64, qint64>>& overlapIntervals() const { return m_overlaps; }
    uint recordTypeFilter() const { return m_filter; }

    // Normal group: exactly Normal or exactly Manual; everything else is an event.
    static bool isNormalGroup(int type) { return type == 1 || type == 1024; }

public slots:
    void onSelectedChannelTimelineUpdated(const Corvane::Media::SelectedTimeline& selectedTimeline,
                                          const Corvane::Media::OverlappedIdList& overlappedIdList);
    void onRecordingTypeFilterChanged(uint filter);

signals:
    void timelineUpdated();
    void graphImageChanged();
    void smartSearchModeChanged();
    void smartSearchTypeFilterChanged();

private:
    struct Range
    {
        qint64 first = 0;
        qint64 last = 0;
        // Starts and ends both never go back: a window's periods can then
        // be found by binary search instead of a walk over the whole list.
        bool ordered = true;
    };
    // One refresh's window and the accumulators of one overlapped id.
    struct Refresh
    {
        qint64 start = 0;
        qint64 end = 0;
        double width = 0;
        double range = 0;
        std::vector<std::pair<qint64, qint64>> visibleOverlaps;
        GraphBlock normal;
        GraphBlock event;
        std::vector<GraphBlock> normalList;
        std::vector<GraphBlock> eventList;
    };

    bool isRecordTypeFiltered(int type) const;
    bool isShown(int type, bool ignoreTypeFilter) const;
    void rebuildRanges();
    void addRecordBlock(Refresh& refresh, qint64 start, qint64 end, int type, bool selected) const;
    void paint(int width);
    qint64 findRecordBlock(qint64 time, bool searchForward, bool getStartTime, bool ignoreTypeFilter,
                           int overlappedId) const;
    QVariantList sortByOverlappedIdOrder(std::vector<int> ids) const;

    SelectedTimeline m_timeline;
    OverlappedIdList m_overlappedIdList;
    uint m_filter = 0xFFFFFFFFu;
    bool m_isSmartSearchMode = false;
    QVariantList m_smartSearchTypeFilter;
    std::map<int, Range> m_ranges;
    std::vector<std::pair<qint64, qint64>> m_overlaps;
    std::vector<GraphBlock> m_blocks;
    std::vector<GraphBlock> m_overlappedBlocks;
    QImage m_graphImage;
    int m_nextRecordOverlappedId = -1;
};

} // namespace Corvane::Media
