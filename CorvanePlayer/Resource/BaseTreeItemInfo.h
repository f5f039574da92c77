#pragma once

#include <QObject>
#include <QString>

namespace Corvane::Player {

// The payload of one row of the local-file tree: what the row is (type and
// id), how it is shown (name) and its verification state (status). The tree
// sets uuid, type and id once, right after construction, before any view
// sees the item; status and name change later and say so every time.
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

    void setUuid(const QString& uuid);
    void setItemType(int itemType);
    // Both emit on every call, also when the value stays: a row delegate
    // that missed a change is brought up to date by the next one.
    void setItemStatus(int status);
    void setDisplayName(const QString& name);
    void setItemId(const QString& itemId);

signals:
    void itemStatusChanged(int status);
    void displayNameChanged(QString str);

private:
    QString m_uuid;
    int m_itemType = 0;
    int m_itemStatus = 1;
    QString m_displayName;
    QString m_itemId = QStringLiteral("");
};

} // namespace Corvane::Player
