#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

class LayoutTabModel;

// The tabs of a window's tab bar in tab order, each a LayoutTabModel owned
// by the list. Tabs are found by the uuid of what they show; two tabs may
// show the same layout.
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

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_tabs.size(); }
    Q_INVOKABLE LayoutTabModel* at(int row) const;
    // Takes the tab over.
    void append(LayoutTabModel* tab);
    // Removes the first tab with that uuid; false when there is none.
    bool closeTab(const QString& layoutId);
    // Removes, from the last tab to the first, every tab with another uuid;
    // returns the removed uuids in that order.
    QStringList closeAllButThis(const QString& layoutId);
    void closeAll();
    bool contains(const QString& layoutId) const;
    QStringList uuids() const;

signals:
    void countChanged();

private:
    void removeRow(int row);

    QList<LayoutTabModel*> m_tabs;
};
