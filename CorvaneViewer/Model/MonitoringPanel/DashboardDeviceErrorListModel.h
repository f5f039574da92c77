#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QModelIndex>
#include <QString>
#include <QVariant>

class DashboardErrorListModel;
class DashboardErrorListSortProxyModel;

// One error category of the dashboard (power, disk, overload, connection or
// fan): its error kinds by name (a system event type name such as
// "SystemEvent.HDDFail"), each with the list of recorders and cameras in
// that state and the proxy the window shows it through; row i is the i-th
// kind name in ascending order. The category owns the kinds' lists and
// proxies; every proxy has its kind's list as source while it is here.
class DashboardDeviceErrorListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        SubTitleRole = Qt::UserRole + 1,
        ListDataRole,
    };

    explicit DashboardDeviceErrorListModel(QObject* parent = nullptr);
    ~DashboardDeviceErrorListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The entries of every kind, counted afresh: an entry listed under two
    // kinds counts twice, and one that a proxy hides still counts.
    int totalErrorCount() const;

    // The kind's list, the kind being added (announced at its row) when the
    // category does not hold it yet.
    DashboardErrorListModel* errorList(const QString& kind);
    // Null for a kind the category does not hold.
    DashboardErrorListSortProxyModel* proxy(const QString& kind) const { return m_kinds.value(kind, nullptr); }
    void removeKind(const QString& kind);
    void clear();

signals:
    // The total may have changed: a kind or an entry came or went.
    void totalErrorCountChanged();

private:
    QMap<QString, DashboardErrorListSortProxyModel*> m_kinds;
};
