#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QVariantList>
#include <QVector>

namespace Corvane::Media {

// The viewing grid's editing rules that do not need a view: who may edit,
// the limits on videos and web pages, and which entries of an open list
// become items at which start cell. Messages are the grid's notification
// texts.
class GridEditRules : public QObject
{
    Q_OBJECT
public:
    // Kinds of a drop-list entry (OpenLayoutItem::itemTypeId).
    enum EntryKind { Channel = 0, Webpage = 1, LocalResource = 2, Layout = 3, Sequence = 4 };
    Q_ENUM(EntryKind)

    struct Entry
    {
        int kind = Channel;
        bool videoFile = false; // a local resource that plays as video
    };

    // What becomes of each entry of an open list, in list order.
    struct Placement
    {
        int index = -1;      // entry in the list
        bool hasStart = false;
        QPoint start;        // start cell of the free-position search
    };
    struct Plan
    {
        QVector<Placement> created;
        bool videoLimitHit = false;
        bool webLimitHit = false;
    };

    using QObject::QObject;

    static QString sharedLayoutMessage();
    static QString lockedLayoutMessage();
    static QString videoLimitMessage();
    static QString webLimitMessage();
    static QString emptyNameMessage();

    // A layout is shared when its owner is known and is not the user.
    Q_INVOKABLE static bool isShared(const QString& ownerId, const QString& loginId);
    // The refusal shown for an edit, empty when the edit may go ahead.
    Q_INVOKABLE static QString editRefusal(bool shared, bool locked);
    // Whether a name typed into the save dialog may be used.
    Q_INVOKABLE static bool acceptableLayoutName(const QString& name);
    // The refusal of a typed name, empty when it may be used: one of blanks
    // only, or one the database would store as another name (a NUL inside,
    // a byte order mark first).
    Q_INVOKABLE static QString nameProblem(const QString& name);

    // Entries taken in order while capacity lasts. On an empty grid they
    // form a square block from the start cell (0, 0 without one).
    static Plan planOpen(const QVector<Entry>& entries, int videoPresent, int webPresent, int maxVideo, int maxWeb,
                         bool gridEmpty, bool hasStart, QPoint start);
    // The same for QML: entries are {kind, videoFile} maps; the answer is
    // {created: [{index, hasStart, x, y}], videoLimitHit, webLimitHit}.
    Q_INVOKABLE static QVariantMap planOpenForQml(const QVariantList& entries, int videoPresent, int webPresent,
                                                  int maxVideo, int maxWeb, bool gridEmpty, bool hasStart, int startX,
                                                  int startY);
    // The message after an open: the video limit first, then the web limit.
    Q_INVOKABLE static QString limitMessage(bool videoLimitHit, bool webLimitHit);

    // Whether emptying, deleting or closing must be confirmed first: drawn
    // privacy masks would go with the masking grid's video, unless the user
    // said not to be asked again.
    Q_INVOKABLE static bool asksBeforeDroppingMasks(bool maskingMode, bool dontAskAgain, int maskCount);
};

} // namespace Corvane::Media
