#pragma once

#include <BaseTreeModel.h>
#include <QCoreServiceEvent.h>

#include <QMap>
#include <QModelIndex>
#include <QSet>
#include <QString>

class QCoreServiceManager;
class TreeItemModel;

// The tree of event-type names a log or search screen filters by. A node's
// uuid is the name exactly as given (the filter value); its label is the
// translated name. Two variants, chosen by the fill operation: the log
// variant knows the names as the live stream and the logs spell them and
// gathers unknown ones under "DynamicEvent"; the search variant knows the
// recorders' event search names and appends unknown ones under the root.
// The proxy over it is never sorted: insertion order is display order.
class EventFilterTreeSourceModel : public BaseTreeModel
{
    Q_OBJECT

public:
    explicit EventFilterTreeSourceModel(QObject* parent = nullptr);
    explicit EventFilterTreeSourceModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~EventFilterTreeSourceModel() override;

    Q_INVOKABLE QModelIndex getIndexByValue(QString event) const;
    // Follows the device list: every full information, added or removed
    // device updates the log variant in place. Each call adds a connection.
    Q_INVOKABLE void connectCoreService();
    Q_INVOKABLE void setAlertAlarm();
    Q_INVOKABLE void setAllEventData();
    Q_INVOKABLE void setAllEventSearchType();
    Q_INVOKABLE void updateAllEventData();
    Q_INVOKABLE void updateAllEventSearchType();
    Q_INVOKABLE void setEventData(QSet<QString> events);
    Q_INVOKABLE void setEventSearchType(QSet<QString> types);

    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The label of a node named `name`: its translation key's translation,
    // or the name itself when there is none.
    static QString displayNameOf(const QString& name);

private:
    TreeItemModel* addChildItem(TreeItemModel* parent, int itemType, const QString& name);
    void clearTree();
    void buildEventItems(QSet<QString> names);
    void buildEventSearchItems(QSet<QString> names);
    void removeItems(const QSet<QString>& names);
    QSet<QString> currentEventData() const;
    QSet<QString> currentEventSearchTypes() const;
    void onCoreServiceEvent(const QCoreServiceEventPtr& event);

    QCoreServiceManager* m_bridge = nullptr;
    QMap<QString, TreeItemModel*> m_itemMap;
    QSet<QString> m_defaultEventTypes;
};
