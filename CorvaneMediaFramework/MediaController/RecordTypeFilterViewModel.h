#pragma once

#include <CoreLink/IMediaCoreLink.h>

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace Corvane::Media {

// The rows of the record-type filter pop-up: the record types the focused
// camera's device records, each with a check mark, and the filter the check
// marks make. The filter lives in memory only.
//
// Without a core link (the stand-alone player) no device is known, so the
// list stays empty and the filter keeps every type.
//
// Threads: GUI thread only.
class RecordTypeFilterViewModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { RecordTypeRole = 256, CheckedRole = 257 };

    explicit RecordTypeFilterViewModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void reloadRecordTypeFilter(const QString& deviceID, uint filter);
    Q_INVOKABLE uint saveRecordTypeFilter(int row, bool checked);

    uint filter() const { return m_filter; }

private:
    struct Row
    {
        uint type = 0;
        bool checked = false;
    };

    std::shared_ptr<IMediaCoreLink> m_link;
    std::vector<Row> m_rows;
    uint m_filter = 0xFFFFFFFFu;
};

} // namespace Corvane::Media
