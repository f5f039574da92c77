#pragma once

#include <QObject>
#include <QString>

namespace Corvane::Media {

// One tree item carried by a drag: its id (uuid), a channel id, and its kind
// as a value of the tree item kinds (Corvane.Define ItemType). The setters
// store without signalling: a drag payload is filled once and then read.
class DragItemModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged)
    Q_PROPERTY(int itemType READ itemType WRITE setItemType NOTIFY itemTypeChanged)

public:
    explicit DragItemModel(QObject* parent = nullptr);
    ~DragItemModel() override;

    const QString& uuid() const { return m_uuid; }
    void setUuid(const QString& value) { m_uuid = value; }
    const QString& channelId() const { return m_channelId; }
    void setChannelId(const QString& value) { m_channelId = value; }
    int itemType() const { return m_itemType; }
    void setItemType(int value) { m_itemType = value; }

signals:
    void uuidChanged();
    void channelIdChanged();
    void itemTypeChanged();

private:
    QString m_uuid;
    QString m_channelId;
    int m_itemType = 0;
};

} // namespace Corvane::Media
