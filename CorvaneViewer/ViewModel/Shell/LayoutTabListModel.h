#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>

class LayoutTabModel;

// The tabs of a window's tab bar in tab order, each a LayoutTabModel owned
// by the list. Tabs are found by the uuid of what they show; two tabs may
// show the same layout. A change of a tab, through setData or through the
// tab object itself, repaints its row.
class LayoutTabListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ItemTypeRole = Qt::UserRole + 1,
        TextRole,
        UuidRole,
        TabRole,
    };

    explicit LayoutTabListModel(QObject* parent = nullptr);
    ~LayoutTabListModel() override;

    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Q_INVOKABLE bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_tabs.size(); }
    Q_INVOKABLE LayoutTabModel* at(int row) const;
    bool contains(const QString& layoutId) const;
    // The uuids of all tabs in tab order.
    QStringList getLayoutIdList() const;
    QStringList uuids() const { return getLayoutIdList(); }

public slots:
    // Take the tab over; insert places it at row i (clamped to the list).
    void append(LayoutTabModel* tab);
    void insert(LayoutTabModel* tab, int i);
    // Removes and deletes the tab at idx; rows outside the list are ignored.
    void remove(int idx);
    // Removes the first tab with that uuid; false when there is none.
    bool closeTab(const QString& layoutId);
    // Removes, from the last tab to the first, every tab with another uuid;
    // returns the removed uuids in that order.
    QStringList closeAllButThis(const QString& layoutId);
    void closeAll();
    // Tabs are reordered by remove and insert; this only logs.
    void moveTab(int idx, int where);

signals:
    void countChanged(int count);

private:
    void watch(LayoutTabModel* tab);
    void rowChanged(LayoutTabModel* tab, const QVector<int>& roles);

    QList<LayoutTabModel*> m_tabs;
};
