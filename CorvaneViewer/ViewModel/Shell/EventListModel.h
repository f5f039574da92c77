#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

class EventModel;
class QCoreServiceManager;

// A list of received events, one EventModel per row, owned by the list.
// The notification list appends at the end and shows the newest on top.
class EventListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        SourceIdRole = Qt::UserRole + 1,
        SourceNameRole,
        AlarmTypeRole,
        OccurrenceTimeRole,
        UtcTimeRole,
    };

    // The bridge carries the password extensions the list asks devices for.
    explicit EventListModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~EventListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_events.size(); }
    EventModel* at(int row) const;
    // Takes the entry over.
    void append(EventModel* event);
    Q_INVOKABLE void removeAt(int row);
    Q_INVOKABLE void removeAll();
    // Asks the entry's device to extend the period of its own password.
    Q_INVOKABLE void extendDevicePassword(int row);

signals:
    void countChanged();

private:
    QPointer<QCoreServiceManager> m_bridge;
    QList<EventModel*> m_events;
};
