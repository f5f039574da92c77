#pragma once

#include <QObject>
#include <QString>

// What QML reads of one tree node: its key, kind, state and name. One per
// node; the tree model that owns the node is its QObject parent, and a node
// that leaves the tree hands it to deleteLater so that a delegate still
// bound to it in the same event-loop turn reads a live object.
class BaseTreeItemInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uuid READ uuid CONSTANT)
    Q_PROPERTY(int itemType READ itemType CONSTANT)
    Q_PROPERTY(int itemStatus READ itemStatus WRITE setItemStatus NOTIFY itemStatusChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString itemId READ itemId CONSTANT)

public:
    explicit BaseTreeItemInfo(QObject* parent = nullptr);
    ~BaseTreeItemInfo() override;

    QString uuid() const { return m_uuid; }
    int itemType() const { return m_itemType; }
    int itemStatus() const { return m_itemStatus; }
    QString displayName() const { return m_displayName; }
    QString itemId() const { return m_itemId; }
    int sortNumber() const { return m_sortNumber; }

    // Plain stores: set once, before the node enters a tree.
    void setUuid(const QString& uuid) { m_uuid = uuid; }
    void setItemType(int type) { m_itemType = type; }
    void setItemId(const QString& id) { m_itemId = id; }
    void setSortNumber(int number) { m_sortNumber = number; }

    // Store and notify on every call, also for an unchanged value: the
    // views repaint icons and names from the signal.
    void setDisplayName(const QString& name);
    void setItemStatus(int status);

signals:
    void itemStatusChanged(int status);
    void displayNameChanged(QString str);

private:
    QString m_uuid;
    int m_itemType = 0;
    int m_itemStatus = 1; // Normal
    QString m_displayName;
    QString m_itemId = QStringLiteral("");
    int m_sortNumber = 0;
};
