#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace Corvane::Media {

// The lower row of the timeline ruler: tick marks at regular local-time
// instants of the visible window (1 s up to a month apart, chosen from the
// window's length and width), each with the depth of the coarsest interval
// it also falls on, and from that a line height and a text computed when
// read. Ticks of 3, 6 and 12 hours and above stay on their hours across a
// daylight-saving change.
//
// Scrolling keeps the rows that stay in the window (updateTimeDataList), so
// the ruler's items survive a scroll.
//
// Threads: GUI thread only.
class TimeAreaModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        TimeRole = 256,
        DepthRole,
        RectWidthRole,
        LineHeightRole,
        TimeTextRole,
    };

    struct TimeTick
    {
        qint64 time = 0;
        int depth = 0;
        float rectWidth = 0;
    };

    static constexpr int kMonthIndex = 13;
    static constexpr int kDayIndex = 12;
    static const qint64 kIntervals[kMonthIndex + 1];

    explicit TimeAreaModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void refreshTimeDataList(qulonglong visibleStartTime, qulonglong visibleEndTime, float controlWidth);
    Q_INVOKABLE void updateTimeDataList(qulonglong visibleStartTime, qulonglong visibleEndTime, float controlWidth);

    const std::vector<TimeTick>& ticks() const { return m_ticks; }
    int chosenIndex() const { return m_chosenIndex; }
    int lineHeight(const TimeTick& tick) const;
    QString tickText(const TimeTick& tick) const;

private:
    // False when the window or the width cannot give ticks.
    bool chooseTickInterval(qint64 range, double width);
    qint64 nextTick(qint64 time) const;
    qint64 previousTick(qint64 time) const;
    qint64 correctDaylightSaving(qint64 time) const;
    qint64 firstTick(qint64 start) const;
    int depthOf(qint64 time) const;
    void rebuild(qint64 start, qint64 end, double width, bool usable);

    std::vector<TimeTick> m_ticks;
    double m_minimumSpacing = 0;
    int m_chosenIndex = kMonthIndex;
    qint64 m_chosenInterval = 2592000000LL;
    double m_baseSpacing = 0;
};

} // namespace Corvane::Media
