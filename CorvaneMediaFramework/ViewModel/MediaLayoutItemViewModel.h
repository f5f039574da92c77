#pragma once

#include <QObject>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVector>

namespace Corvane::Core {
struct LayoutItem;
}

namespace Corvane::Media {

// One item of a layout as QML sees it: a camera channel, a zoom target (a
// rectangle of another item's picture), a local video file, a web page or an
// image, with its cell rectangle on the grid and its picture settings. The
// layout model keeps its items in a map by itemId; the grid's tiles bind to
// one each.
//
// A change of a property that the layout stores in the core also emits
// itemUpdated, which the layout model turns into "not saved".
//
// The web page password is deliberately not a QML property: QML never sees
// it; the web tile's C++ side reads webPagePassword() when it answers an
// authentication request.
//
// Threads: GUI thread only.
class MediaLayoutItemViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    Q_PROPERTY(ItemType itemType READ itemType WRITE setItemType NOTIFY itemTypeChanged)
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(int column READ column WRITE setColumn NOTIFY columnChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(int columnCount READ columnCount WRITE setColumnCount NOTIFY columnCountChanged)
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount NOTIFY rowCountChanged)
    Q_PROPERTY(int rotation READ rotation WRITE setRotation NOTIFY rotationChanged)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(double contrast READ contrast WRITE setContrast NOTIFY contrastChanged)
    Q_PROPERTY(QRectF viewPort READ viewPort WRITE setViewPort NOTIFY viewPortChanged)
    Q_PROPERTY(QUrl localResource READ localResource WRITE setLocalResource NOTIFY localResourceChanged)
    Q_PROPERTY(QString verifiedInfo READ verifiedInfo WRITE setVerifiedInfo NOTIFY verifiedInfoChanged)
    Q_PROPERTY(QString webPageId READ webPageId WRITE setWebPageId NOTIFY webPageIdChanged)
    Q_PROPERTY(QString webPageName READ webPageName WRITE setWebPageName NOTIFY webPageNameChanged)
    Q_PROPERTY(QUrl webPageUrl READ webPageUrl WRITE setWebPageUrl NOTIFY webPageUrlChanged)
    Q_PROPERTY(bool webPageUseAuth READ webPageUseAuth WRITE setWebPageUseAuth NOTIFY webPageAuthChanged)
    Q_PROPERTY(QString webPageUser READ webPageUser WRITE setWebPageUser NOTIFY webPageAuthChanged)
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChagned)
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged)
    Q_PROPERTY(QString zoomTargetId READ zoomTargetId WRITE setZoomTargetId NOTIFY zoomTargetIdChanged)
    Q_PROPERTY(bool imageBackground READ imageBackground WRITE setImageBackground NOTIFY imageBackgroundChanged)
    Q_PROPERTY(float imageOpacity READ imageOpacity WRITE setImageOpacity NOTIFY imageOpacityChanged)
    Q_PROPERTY(ItemFillMode itemFillMode READ itemFillMode WRITE setItemFillMode NOTIFY itemFillModeChanged)
    Q_PROPERTY(ItemProfile itemProfile READ itemProfile WRITE setItemProfile NOTIFY itemProfileChanged)
    Q_PROPERTY(bool videoStatus READ videoStatus WRITE setVideoStatus NOTIFY videoStatusChanged)
    Q_PROPERTY(bool fisheyeDewarpEnable READ fisheyeDewarpEnable WRITE setFisheyeDewarpEnable NOTIFY
                   fisheyeDewarpEnableChanged)
    Q_PROPERTY(FisheyeViewMode fisheyeViewMode READ fisheyeViewMode WRITE setFisheyeViewMode NOTIFY
                   fisheyeViewModeChanged)
    Q_PROPERTY(QVector<qreal> fisheyeViewPosition READ fisheyeViewPosition WRITE setFisheyeViewPosition NOTIFY
                   fisheyeViewPositionChanged)
    Q_PROPERTY(bool fileFisheyeEnable READ fileFisheyeEnable WRITE setFileFisheyeEnable NOTIFY
                   fileFisheyeEnableChanged)
    Q_PROPERTY(QString fileLensType READ fileLensType WRITE setFileLensType NOTIFY fileLensTypeChanged)
    Q_PROPERTY(FisheyeLensLocation fileLensLocation READ fileLensLocation WRITE setFileLensLocation NOTIFY
                   fileLensLocationChanged)
    Q_PROPERTY(float fileFisheyeRotation READ fileFisheyeRotation WRITE setFileFisheyeRotation NOTIFY
                   fileFisheyeRotationChanged)
    Q_PROPERTY(bool timeDisplay READ timeDisplay WRITE setTimeDisplay NOTIFY timeDisplayChanged)
    Q_PROPERTY(bool invalid READ invalid WRITE setInvalid NOTIFY invalidChanged)

public:
    enum ItemType { NullItem = 0, Camera = 1, ZoomTarget = 2, LocalResource = 3, Webpage = 4, Image = 5 };
    Q_ENUM(ItemType)
    enum ItemFillMode { PreserveAspectRatio = 0, Stretch = 1 };
    Q_ENUM(ItemFillMode)
    enum ItemProfile { Auto = 0, High = 1, Low = 2 };
    Q_ENUM(ItemProfile)
    enum FisheyeViewMode { V_Original = 0, V_Single = 1, V_Quad = 2, V_Panorama = 3 };
    Q_ENUM(FisheyeViewMode)
    enum FisheyeLensLocation { L_Ceiling = 0, L_Wall = 1, L_Ground = 2 };
    Q_ENUM(FisheyeLensLocation)

    explicit MediaLayoutItemViewModel(QObject* parent = nullptr);
    ~MediaLayoutItemViewModel() override;

    // The id this item was born with (the first itemId).
    const QString& uuid() const { return m_uuid; }

    const QString& itemId() const { return m_itemId; }
    void setItemId(const QString& value);
    ItemType itemType() const { return m_itemType; }
    void setItemType(ItemType value);
    bool locked() const { return m_locked; }
    void setLocked(bool value);
    int column() const { return m_column; }
    void setColumn(int value);
    int row() const { return m_row; }
    void setRow(int value);
    int columnCount() const { return m_columnCount; }
    void setColumnCount(int value);
    int rowCount() const { return m_rowCount; }
    void setRowCount(int value);
    int rotation() const { return m_rotation; }
    void setRotation(int value);
    double brightness() const { return m_brightness; }
    void setBrightness(double value);
    double contrast() const { return m_contrast; }
    void setContrast(double value);
    const QRectF& viewPort() const { return m_viewPort; }
    void setViewPort(const QRectF& value);
    const QUrl& localResource() const { return m_localResource; }
    void setLocalResource(const QUrl& value);
    const QString& verifiedInfo() const { return m_verifiedInfo; }
    void setVerifiedInfo(const QString& value);
    const QString& webPageId() const { return m_webPageId; }
    void setWebPageId(const QString& value);
    const QString& webPageName() const { return m_webPageName; }
    void setWebPageName(const QString& value);
    const QUrl& webPageUrl() const { return m_webPageUrl; }
    void setWebPageUrl(const QUrl& value);
    bool webPageUseAuth() const { return m_webPageUseAuth; }
    void setWebPageUseAuth(bool value);
    const QString& webPageUser() const { return m_webPageUser; }
    void setWebPageUser(const QString& value);
    // C++ only (see the class comment); never logged.
    const QString& webPagePassword() const { return m_webPagePassword; }
    void setWebPagePassword(const QString& value);
    const QString& deviceId() const { return m_deviceId; }
    void setDeviceId(const QString& value);
    const QString& channelId() const { return m_channelId; }
    void setChannelId(const QString& value);
    const QString& zoomTargetId() const { return m_zoomTargetId; }
    void setZoomTargetId(const QString& value);
    bool imageBackground() const { return m_imageBackground; }
    void setImageBackground(bool value);
    float imageOpacity() const { return m_imageOpacity; }
    void setImageOpacity(float value);
    ItemFillMode itemFillMode() const { return m_itemFillMode; }
    void setItemFillMode(ItemFillMode value);
    ItemProfile itemProfile() const { return m_itemProfile; }
    void setItemProfile(ItemProfile value);
    bool videoStatus() const { return m_videoStatus; }
    void setVideoStatus(bool value);
    bool fisheyeDewarpEnable() const { return m_fisheyeDewarpEnable; }
    void setFisheyeDewarpEnable(bool value);
    FisheyeViewMode fisheyeViewMode() const { return m_fisheyeViewMode; }
    void setFisheyeViewMode(FisheyeViewMode value);
    const QVector<qreal>& fisheyeViewPosition() const { return m_fisheyeViewPosition; }
    void setFisheyeViewPosition(const QVector<qreal>& value);
    bool fileFisheyeEnable() const { return m_fileFisheyeEnable; }
    void setFileFisheyeEnable(bool value);
    const QString& fileLensType() const { return m_fileLensType; }
    void setFileLensType(const QString& value);
    FisheyeLensLocation fileLensLocation() const { return m_fileLensLocation; }
    void setFileLensLocation(FisheyeLensLocation value);
    float fileFisheyeRotation() const { return m_fileFisheyeRotation; }
    void setFileFisheyeRotation(float value);
    bool timeDisplay() const { return m_timeDisplay; }
    void setTimeDisplay(bool value);
    bool invalid() const { return m_invalid; }
    void setInvalid(bool value);

    // The core's record of this item and back (the layout model saves and
    // loads through them). Loading stores fields without signals.
    void loadFromLayoutItem(const Core::LayoutItem& record);
    Core::LayoutItem toLayoutItem() const;

    Q_INVOKABLE bool isSVG(const QUrl& url) const;
    Q_INVOKABLE bool isMKV(const QUrl& url) const;

public slots:
    // Copies every stored property of another item (the id too).
    void updateProperty(Corvane::Media::MediaLayoutItemViewModel* item);
    // Re-reads the web page's name, address and credentials from the cache.
    void updateWebpageInfo();
    // Places an item that is not shown yet: no signals.
    void initPosition(const QRect& r);

signals:
    void itemIdChanged();
    void itemTypeChanged();
    void lockedChanged();
    void localResourceChanged();
    void webPageIdChanged();
    void deviceIdChagned();
    void channelIdChanged();
    void zoomTargetIdChanged();
    void viewPortChanged();
    void columnChanged();
    void rowChanged();
    void columnCountChanged();
    void rowCountChanged();
    void rotationChanged();
    void brightnessChanged();
    void contrastChanged();
    void imageBackgroundChanged();
    void imageOpacityChanged();
    void itemFillModeChanged();
    void itemProfileChanged();
    void videoStatusChanged();
    void itemUpdated();
    void invalidChanged();
    void webpageClear();
    void webPageNameChanged();
    void webPageUrlChanged();
    void webPageAuthChanged();
    void fisheyeDewarpEnableChanged();
    void fisheyeViewModeChanged();
    void fisheyeViewPositionChanged();
    void fileFisheyeEnableChanged();
    void fileLensTypeChanged();
    void fileLensLocationChanged();
    void fileFisheyeRotationChanged();
    void verifiedInfoChanged();
    void timeDisplayChanged();

private:
    void refreshVerifiedInfo();

    QString m_uuid;
    QString m_itemId;
    ItemType m_itemType = NullItem;
    bool m_locked = false;
    int m_column = 0;
    int m_row = 0;
    int m_columnCount = 1;
    int m_rowCount = 1;
    int m_rotation = 0;
    double m_brightness = 0.0;
    double m_contrast = 0.0;
    QRectF m_viewPort{0.0, 0.0, 1.0, 1.0};
    QUrl m_localResource;
    QString m_verifiedInfo;
    QString m_webPageId;
    QString m_webPageName;
    QUrl m_webPageUrl;
    bool m_webPageUseAuth = false;
    QString m_webPageUser;
    QString m_webPagePassword;
    QString m_deviceId;
    QString m_channelId;
    QString m_zoomTargetId;
    bool m_imageBackground = false;
    float m_imageOpacity = 1.0f;
    ItemFillMode m_itemFillMode = PreserveAspectRatio;
    ItemProfile m_itemProfile = Auto;
    bool m_videoStatus = false;
    bool m_fisheyeDewarpEnable = false;
    FisheyeViewMode m_fisheyeViewMode = V_Original;
    QVector<qreal> m_fisheyeViewPosition;
    bool m_fileFisheyeEnable = false;
    QString m_fileLensType;
    FisheyeLensLocation m_fileLensLocation = L_Ceiling;
    float m_fileFisheyeRotation = 0.0f;
    bool m_timeDisplay = true;
    bool m_invalid = false;
};

} // namespace Corvane::Media
