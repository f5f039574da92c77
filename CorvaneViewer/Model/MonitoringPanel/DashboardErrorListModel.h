#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QModelIndex>
#include <QString>
#include <QVariant>

// The recorders and cameras in one error kind of the dashboard, one entry
// per key (a device id, or a camera as device id and channel id joined by
// "_"); row i is the i-th key in ascending order.
class DashboardErrorListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ObjectTypeRole = Qt::UserRole + 1,
        ObjectNameRole,
    };

    // What a row shows: a recorder (object type 0) or a camera (any other
    // value), and the text.
    struct Entry
    {
        int objectType = 0;
        QString objectName;
    };

    explicit DashboardErrorListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The number of entries, without reading them.
    int count() const { return m_entries.size(); }
    // Announced at the key's row; a listed key is replaced in place.
    void addEntry(const QString& key, int objectType, const QString& objectName);
    void removeEntry(const QString& key);
    void clear();

private:
    int rowOf(const QString& key) const;

    QMap<QString, Entry> m_entries;
};
