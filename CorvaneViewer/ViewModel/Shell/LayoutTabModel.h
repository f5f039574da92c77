#pragma once

#include <QObject>
#include <QString>

// One tab of a window's tab bar: what it shows (a layout or a sequence, as
// an item type of "Corvane.Define"), its text and the uuid of what it shows.
class LayoutTabModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int itemType READ itemType WRITE setItemType NOTIFY itemTypeChanged)
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    // The item types of a layout and of a sequence tab.
    static constexpr int LayoutItemType = 7;
    static constexpr int SequenceItemType = 9;

    explicit LayoutTabModel(QObject* parent = nullptr);
    ~LayoutTabModel() override;

    int itemType() const { return m_itemType; }
    void setItemType(int type);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QString uuid() const { return m_uuid; }
    void setUuid(const QString& uuid);

signals:
    void itemTypeChanged(int itemType);
    void uuidChanged(QString id);
    void textChanged(QString text);

private:
    int m_itemType = LayoutItemType;
    QString m_text;
    QString m_uuid;
};
