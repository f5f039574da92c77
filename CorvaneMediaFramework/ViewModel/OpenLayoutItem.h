#pragma once

#include <QMetaType>
#include <QString>

namespace Corvane::Media {

// One entry of a drop list: what the grid is asked to open (a channel, a web
// page, a local file, or a whole layout or sequence). A value type; it
// travels inside QVariant and QML reads its fields.
class OpenLayoutItem
{
    Q_GADGET
    Q_PROPERTY(int itemTypeId MEMBER itemTypeId)
    Q_PROPERTY(QString itemType MEMBER itemType)
    Q_PROPERTY(QString itemId MEMBER itemId)
    Q_PROPERTY(QString subId MEMBER subId)
    Q_PROPERTY(QString name MEMBER name)

public:
    // The kinds, as itemTypeId holds them.
    enum TypeId { Channel = 0, Webpage = 1, LocalResource = 2, Layout = 3, Sequence = 4 };
    Q_ENUM(TypeId)

    OpenLayoutItem() = default;
    OpenLayoutItem(TypeId type, const QString& id, const QString& sub = {});

    bool operator==(const OpenLayoutItem& other) const;
    bool operator!=(const OpenLayoutItem& other) const { return !(*this == other); }

    int itemTypeId = Channel;
    QString itemType;  // "channel", "webpage", "localresource", "layout", "sequence"
    QString itemId;    // device, web page, layout or sequence id, or the file
    QString subId;     // channel id of a channel, else empty
    QString name;      // from the object cache; may stay empty
};

} // namespace Corvane::Media

Q_DECLARE_METATYPE(Corvane::Media::OpenLayoutItem)
