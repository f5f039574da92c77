#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace Corvane::Media {

// The upper row of the timeline ruler: one label per calendar unit of the
// visible window (a month down to one minute, chosen by the window's
// length), each with its visible width in pixels, its texts, its bounds and
// an alternating style flag. Calendar values are local time, so a day that
// changes to or from daylight-saving time is a label of 23 or 25 hours.
//
// Threads: GUI thread only.
class DateAreaModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        WidthRole = 256,
        DateTextRole,
        TimeTextRole,
        EvenNumberStyleRole,
        StartTimeRole,
        EndTimeRole,
    };

    struct DateLabel
    {
        float width = 0;
        QString dateText;
        QString timeText;
        bool evenNumberStyle = false;
        qint64 startTime = 0;
        qint64 endTime = 0;
    };

    explicit DateAreaModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void refreshDateDataList(qulonglong visibleStartTime, qulonglong visibleEndTime, float controlWidth);

    int level() const { return m_level; }
    const std::vector<DateLabel>& labels() const { return m_labels; }
    // The label level (0 month ... 9 one minute) of a window length.
    static int levelFor(qulonglong range);
    // The label boundary after `time` at `level`.
    static QDateTime nextLabelTime(const QDateTime& time, int level);

private:
    DateLabel makeLabel(const QDateTime& start, const QDateTime& next) const;

    std::vector<DateLabel> m_labels;
    int m_level = 3;
};

} // namespace Corvane::Media
