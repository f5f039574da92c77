#pragma once

#include <QModelIndex>
#include <QObject>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVariant>

// The alarm panel's view of an EventListModel: rows whose source name or
// alarm name holds the filter text (literally, any case), and, while the
// filters are on, only the chosen cameras and event types. Sorted on
// request only: priority alarms above the others, each kind by time.
class EventListFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool cameraFilterEnabled READ cameraFilterEnabled WRITE setCameraFilterEnabled NOTIFY
                   cameraFilterEnabledChanged)
    Q_PROPERTY(bool eventTypeFilterEnabled READ eventTypeFilterEnabled WRITE setEventTypeFilterEnabled NOTIFY
                   eventTypeFilterEnabledChanged)

public:
    explicit EventListFilterProxyModel(QObject* parent = nullptr);
    ~EventListFilterProxyModel() override;

    // The flags are stored without refiltering: the panel sets the lists
    // (or calls updateFilter) afterwards.
    bool cameraFilterEnabled() const { return m_cameraFilterEnabled; }
    void setCameraFilterEnabled(bool arg);
    bool eventTypeFilterEnabled() const { return m_eventTypeFilterEnabled; }
    void setEventTypeFilterEnabled(bool arg);

    Q_INVOKABLE bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

public slots:
    void setChannelList(const QStringList& list);
    void setEventTypeFilter(const QStringList& list);
    void setFilterText(const QString& filterText);
    void updateFilter();

signals:
    void cameraFilterEnabledChanged(bool arg);
    void eventTypeFilterEnabledChanged(bool arg);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QSet<QString> m_channels;
    QSet<QString> m_eventTypes;
    QString m_filterText;
    bool m_cameraFilterEnabled = false;
    bool m_eventTypeFilterEnabled = false;
};
