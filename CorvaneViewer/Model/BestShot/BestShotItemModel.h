#pragma once

#include "QMetaAttribute.h"

#include <Records/MetaFilter.h>
#include <Responses/DeviceSearchResponses.h>

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

class QCoreServiceManager;

// One AI search result as a tile: its picture (a dark placeholder until the
// snapshot arrives), the tile's place and size in the tile view, the
// attribute values as translated texts, whether the attribute filter lets
// it show, and whether the operator flagged it.
//
// A snapshot's picture is kept twice over, both small: the JPEG as it came
// (for the full picture, decoded again when asked: export, tests) and the
// picture decoded once at the size the tile shows it (the list's "image"
// role). Thousands of tiles would otherwise each hold a full decoded
// picture. The shown picture follows the tile's size: after a zoom it is
// decoded again from the kept JPEG the next time it is read.
//
// Texts are computed at every read, never cached. GUI thread only.
class BestShotItemModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(int imageWidth READ imageWidth WRITE setImageWidth NOTIFY imageWidthChanged)
    Q_PROPERTY(int imageHeight READ imageHeight WRITE setImageHeight NOTIFY imageHeightChanged)
    Q_PROPERTY(int x READ x WRITE setX NOTIFY xChanged)
    Q_PROPERTY(int y READ y WRITE setY NOTIFY yChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(int rowNumber READ rowNumber WRITE setRowNumber NOTIFY rowNumberChanged)
    Q_PROPERTY(int sequenceOfRow READ sequenceOfRow WRITE setSequenceOfRow NOTIFY sequenceOfRowChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool flagChecked READ flagChecked WRITE setFlagChecked NOTIFY flagCheckedChanged)
    Q_PROPERTY(int attributeType READ attributeType NOTIFY attributeTypeChanged)
    Q_PROPERTY(QString cameraName READ cameraName)
    Q_PROPERTY(QString displayTime READ displayTime)
    Q_PROPERTY(qlonglong deviceTime READ deviceTime)
    Q_PROPERTY(QString deviceId READ deviceId)
    Q_PROPERTY(QString channelId READ channelId)
    Q_PROPERTY(QString personGender READ personGender)
    Q_PROPERTY(QString personClothingTopColor READ personClothingTopColor)
    Q_PROPERTY(QString personClothingBottomColor READ personClothingBottomColor)
    Q_PROPERTY(QString personBag READ personBag)
    Q_PROPERTY(QString faceGender READ faceGender)
    Q_PROPERTY(QString faceAge READ faceAge)
    Q_PROPERTY(QString faceGlasses READ faceGlasses)
    Q_PROPERTY(QString faceMask READ faceMask)
    Q_PROPERTY(QString vehicleType READ vehicleType)
    Q_PROPERTY(QString vehicleColor READ vehicleColor)
    Q_PROPERTY(QString ocrNumber READ ocrNumber)
    Q_PROPERTY(QMetaAttribute* metaAttr READ metaAttr)
    Q_PROPERTY(QString bookmarkId READ bookmarkId CONSTANT)
    Q_PROPERTY(QString eventLogId READ eventLogId CONSTANT)

public:
    // The camera name is looked up in the object cache of `bridge` (the
    // program's bridge by default); without one it is empty.
    explicit BestShotItemModel(QObject* parent = nullptr);
    explicit BestShotItemModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~BestShotItemModel() override;

    // The full picture: the kept snapshot decoded anew, else the picture
    // setImage gave (the placeholder at first).
    QImage image() const;
    void setImage(const QImage& image);
    // The picture as the tile shows it: fitted into the tile less its 1-px
    // frame (kPictureInset each side), never enlarged; smoothly scaled, the
    // same size the tile's image item would scale it to.
    QImage displayImage() const;
    // Shares the other item's picture (kept snapshot and shown picture) as
    // it is, without decoding (the flag view's copies).
    void sharePictureOf(const BestShotItemModel& other);
    // The accepted snapshot's JPEG (empty when none was accepted).
    QByteArray snapshotBytes() const { return m_snapshot; }
    // The box the shown picture is fitted into: the tile less its frame.
    QSize pictureBox() const;
    // A snapshot decoded elsewhere (DecodeForTile on a worker): its JPEG and
    // its picture fitted into `box`. Shown as setImageFromSnapshot shows it.
    void setDecodedSnapshot(const QByteArray& jpeg, const QImage& shown, const QSize& box);
    int imageWidth() const { return m_imageWidth; }
    void setImageWidth(int imageWidth);
    int imageHeight() const { return m_imageHeight; }
    void setImageHeight(int imageHeight);
    int x() const { return m_x; }
    void setX(int x);
    int y() const { return m_y; }
    void setY(int y);
    int width() const { return m_width; }
    void setWidth(int width);
    int height() const { return m_height; }
    void setHeight(int height);
    int rowNumber() const { return m_rowNumber; }
    void setRowNumber(int rowNumber);
    int sequenceOfRow() const { return m_sequenceOfRow; }
    void setSequenceOfRow(int sequenceOfRow);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool flagChecked() const { return m_flagChecked; }
    void setFlagChecked(bool flagChecked);

    int attributeType() const { return m_metaAttribute.attributeType; }
    QString cameraName() const;
    QString displayTime() const;
    qlonglong deviceTime() const { return m_metaAttribute.deviceTime; }
    QString deviceId() const { return QString::fromStdString(m_metaAttribute.deviceId); }
    QString channelId() const { return QString::number(m_metaAttribute.channelId); }
    QString personGender() const;
    QString personClothingTopColor() const;
    QString personClothingBottomColor() const;
    QString personBag() const;
    QString faceGender() const;
    QString faceAge() const;
    QString faceGlasses() const;
    QString faceMask() const;
    QString vehicleType() const;
    QString vehicleColor() const;
    QString ocrNumber() const;
    QMetaAttribute* metaAttr() const { return const_cast<QMetaAttribute*>(&m_metaAttr); }
    QString bookmarkId() const { return QString::fromStdString(m_metaAttribute.bookmarkId); }
    QString eventLogId() const { return QString::fromStdString(m_metaAttribute.eventLogId); }

    void setMetaAttribute(const Corvane::Device::MetaAttribute& metaAttribute);
    Corvane::Device::MetaAttribute metaAttribute() const { return m_metaAttribute; }
    // The item this one is a copy of (the flag view's tiles): flagging the
    // copy flags it too. Not owned; it must outlive this item.
    void setSourceItem(BestShotItemModel* sourceItem) { m_sourceItem = sourceItem; }
    BestShotItemModel* sourceItem() const { return m_sourceItem; }
    void setBookmarkId(const std::string& bookmarkId) { m_metaAttribute.bookmarkId = bookmarkId; }
    // Decides `visible` (written directly, without visibleChanged).
    void applyFilter(const Corvane::Device::MetaFilter& filter);
    // The attribute filter's rule for one result: an attribute fails only
    // when the result has values for it, the filter's set is not empty and
    // none of the values is in the set; a plate must match the filter's
    // licence-plate pattern. Reads nothing but its arguments (any thread).
    static bool PassesFilter(const Corvane::Device::MetaAttribute& result, const Corvane::Device::MetaFilter& filter);

    // Decodes a snapshot reply's picture through the bounded decode and
    // shows it. Refused (false, placeholder kept, nothing emitted): data
    // that does not decode, and a picture over twice the reported size
    // either way or over kMaxPictureSide a side.
    bool setImageFromSnapshot(const std::vector<unsigned char>& bytes);
    // The same bounded decode for any best-shot picture of a result that
    // reported reportedWidth x reportedHeight (0 or less: unknown, then
    // only the side limit applies).
    static QImage DecodeBestShot(const std::vector<unsigned char>& bytes, int reportedWidth, int reportedHeight);
    static QImage DecodeBestShot(const QByteArray& bytes, int reportedWidth, int reportedHeight);
    // The bounded decode, then the picture fitted into `box`; null when
    // refused. Reads nothing but its arguments (any thread).
    static QImage DecodeForTile(const QByteArray& jpeg, int reportedWidth, int reportedHeight, const QSize& box);
    // `picture` fitted into `box` as the tile's image item fits it (by the
    // longer side, aspect kept), smoothly; a picture that fits already, or
    // an empty box, is returned as it is.
    static QImage FittedPicture(const QImage& picture, const QSize& box);

    // The tile's picture sits this far inside its edges (its frame).
    static constexpr int kPictureInset = 1;
    // The dark 1 x 1 picture every tile shows until its snapshot arrives.
    static QImage Placeholder();

signals:
    void imageChanged();
    void imageWidthChanged(int imageWidth);
    void imageHeightChanged(int imageHeight);
    void xChanged(int x);
    void yChanged(int y);
    void widthChanged(int width);
    void heightChanged(int height);
    void rowNumberChanged(int rowNumber);
    void sequenceOfRowChanged(int sequenceOfRow);
    void visibleChanged(bool visible);
    void flagCheckedChanged(bool flagChecked);
    void attributeTypeChanged(int attributeType);
    void itemChanged(BestShotItemModel* item);

private:
    QImage m_image;        // set by setImage; null once a snapshot is kept
    QByteArray m_snapshot; // the accepted snapshot's JPEG
    // The shown picture and the box it was fitted into (decoded again when
    // the box changes).
    mutable QImage m_shown;
    mutable QSize m_shownBox;
    int m_width = 0;
    int m_height = 0;
    int m_x = 0;
    int m_y = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_rowNumber = 0;
    int m_sequenceOfRow = 0;
    bool m_visible = false;
    bool m_flagChecked = false;
    BestShotItemModel* m_sourceItem = nullptr;
    QMetaAttribute m_metaAttr;
    Corvane::Device::MetaAttribute m_metaAttribute;
    QPointer<QCoreServiceManager> m_bridge;
};
