/*
 * Exposes a bookmark's values as Qt properties, so QML can bind to them and follow them through
 * their change signals. The constructor takes the eight descriptive values; the picture and its
 * size start out empty and arrive later through three separate setters. BookmarkListModel reads
 * the getters for its roles and announces its rows itself.
 */
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// One bookmark of the bookmark panel: a named time range of a camera's
// recording with its thumbnail. Every write stores the value and announces
// it; the list decides when a write is worth making.
class BookmarkItemModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString bookmarkId READ bookmarkId WRITE setBookmarkId NOTIFY bookmarkIdChanged)
    Q_PROPERTY(QString bookmarkName READ bookmarkName WRITE setBookmarkName NOTIFY bookmarkNameChanged)
    Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)
    Q_PROPERTY(QString cameraName READ cameraName WRITE setCameraName NOTIFY cameraNameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString displayTime READ displayTime WRITE setDisplayTime NOTIFY displayTimeChanged)
    Q_PROPERTY(qlonglong utcStartTime READ utcStartTime WRITE setUtcStartTime NOTIFY utcStartTimeChanged)
    Q_PROPERTY(qlonglong utcEndTime READ utcEndTime WRITE setUtcEndTime NOTIFY utcEndTimeChanged)
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(int imageWidth READ imageWidth WRITE setImageWidth NOTIFY imageWidthChanged)
    Q_PROPERTY(int imageHeight READ imageHeight WRITE setImageHeight NOTIFY imageHeightChanged)

public:
    // sourceId is the camera as device id and channel id joined by "_";
    // the times are UTC milliseconds since the epoch; displayTime is the
    // start as display text.
    BookmarkItemModel(const QString& bookmarkId, const QString& bookmarkName, const QString& sourceId,
                      const QString& cameraName, const QString& displayTime, const QString& description,
                      qlonglong utcStartTime, qlonglong utcEndTime);
    ~BookmarkItemModel() override;

    QString bookmarkId() const { return m_bookmarkId; }
    // BookmarkListModel files an item under this id when it is added, so the id must stay the same
    // while the item is listed.
    void setBookmarkId(const QString& bookmarkId);
    QString bookmarkName() const { return m_bookmarkName; }
    void setBookmarkName(const QString& bookmarkName);
    QString sourceId() const { return m_sourceId; }
    // BookmarkListModel::updateCameraName matches the whole string: device 12 and channel 3 are
    // found as "12_3", not as "12".
    void setSourceId(const QString& sourceId);
    QString cameraName() const { return m_cameraName; }
    void setCameraName(const QString& cameraName);
    QString description() const { return m_description; }
    void setDescription(const QString& description);
    QString displayTime() const { return m_displayTime; }
    // Not tied to utcStartTime: a changed start needs both setters, or the text and the number
    // disagree.
    void setDisplayTime(const QString& displayTime);
    qlonglong utcStartTime() const { return m_utcStartTime; }
    void setUtcStartTime(qlonglong utcStartTime);
    qlonglong utcEndTime() const { return m_utcEndTime; }
    void setUtcEndTime(qlonglong utcEndTime);
    // Returning by value is cheap, since QImage shares its pixels until a copy is modified.
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    int imageWidth() const { return m_imageWidth; }
    void setImageWidth(int imageWidth);
    int imageHeight() const { return m_imageHeight; }
    void setImageHeight(int imageHeight);

signals:
    // QML handlers can refer to signal values by parameter name, so renaming a parameter can break
    // a handler.
    void bookmarkIdChanged(QString bookmarkId);
    void bookmarkNameChanged(QString bookmarkName);
    void sourceIdChanged(QString sourcdId);
    void cameraNameChanged(QString cameraName);
    void descriptionChanged(QString description);
    void displayTimeChanged(QString startTime);
    void utcStartTimeChanged(qlonglong utcStartTime);
    void utcEndTimeChanged(qlonglong utcEndTime);
    // The three picture signals carry no value, unlike those above; receivers read the getters.
    void imageChanged();
    void imageWidthChanged();
    void imageHeightChanged();

private:
    QString m_bookmarkId;
    QString m_bookmarkName;
    QString m_sourceId;
    QString m_cameraName;
    QString m_description;
    QString m_displayTime;
    qlonglong m_utcStartTime = 0;
    qlonglong m_utcEndTime = 0;
    QImage m_image;
    // Zero is also the size a null QImage reports, so the defaults agree with the empty m_image.
    int m_imageWidth = 0;
    int m_imageHeight = 0;
};
