#pragma once

#include <QModelIndex>
#include <QObject>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

// The bookmark panel's view of a BookmarkListModel, kept sorted newest
// first: bookmarks whose name, camera name or description holds the
// filter text (literally, any case) and, while the filters are on, only
// the chosen cameras and the bookmarks starting within the chosen range.
class BookmarkListSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool cameraFilterEnabled READ cameraFilterEnabled WRITE setCameraFilterEnabled NOTIFY
                   cameraFilterEnabledChanged)
    Q_PROPERTY(bool datetimeFilterEnabled READ datetimeFilterEnabled WRITE setDatetimeFilterEnabled NOTIFY
                   datetimeFilterEnabledChanged)

public:
    explicit BookmarkListSortFilterProxyModel(QObject* parent = nullptr);
    ~BookmarkListSortFilterProxyModel() override;

    // The flags are stored without refiltering: the panel sets the lists
    // or the range (or calls updateFilter) afterwards.
    bool cameraFilterEnabled() const { return m_cameraFilterEnabled; }
    void setCameraFilterEnabled(bool arg);
    bool datetimeFilterEnabled() const { return m_datetimeFilterEnabled; }
    void setDatetimeFilterEnabled(bool arg);

public slots:
    void setChannelList(const QStringList& list);
    // UTC milliseconds; an end of 0 leaves the range open.
    void setUtcFilter(qlonglong startTime, qlonglong endTime);
    void setFilterText(const QString& filterText);
    void updateFilter();

signals:
    void cameraFilterEnabledChanged(bool arg);
    void datetimeFilterEnabledChanged(bool arg);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QSet<QString> m_channels;
    qlonglong m_utcStart = 0;
    qlonglong m_utcEnd = 0;
    QString m_filterText;
    bool m_cameraFilterEnabled = false;
    bool m_datetimeFilterEnabled = false;
};
