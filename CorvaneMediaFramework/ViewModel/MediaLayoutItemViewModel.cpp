#include "MediaLayoutItemViewModel.h"

#include "CoreLink/IMediaCoreLink.h"
#include "LayoutItemTypes.h"
#include "Log.h"
#include "Player/CorvaneMediaPlayer.h"

#include <Records/LayoutItem.h>

#include <QFileInfo>
#include <QUuid>

#include <cmath>

namespace Corvane::Media {

namespace {

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Floating-point settings: a NaN on either side always counts as a change.
bool sameNumber(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    return qFuzzyCompare(1.0 + a, 1.0 + b);
}

// The suffix of a local file (text after the last dot), as written.
QString localSuffix(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString verifiedText(int code)
{
    switch (code) {
    case 4: return QStringLiteral("Authenticated");
    case 5: return QStringLiteral("Manipualated");
    case 6: return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Not signed"));
    case 7: return QStringLiteral("Verifying");
    default: return {};
    }
}

} // namespace

MediaLayoutItemViewModel::MediaLayoutItemViewModel(QObject* parent)
    : QObject(parent)
    , m_uuid(newUuid())
    , m_itemId(m_uuid)
{
    CLOG_DEBUG(LogTag::None, "MediaLayoutItemViewModel::MediaLayoutItemViewModel(), has parent={}", parent != nullptr);
}

MediaLayoutItemViewModel::~MediaLayoutItemViewModel()
{
    CLOG_DEBUG(LogTag::None, "MediaLayoutItemViewModel::~MediaLayoutItemViewModel()");
}

// Stores a changed value and emits its signal, then itemUpdated when the
// property is one the layout stores.
#define CORVANE_ITEM_SETTER(Type, member, notify, updated)                                                          \
    if (member == value)                                                                                          \
        return;                                                                                                   \
    member = value;                                                                                               \
    emit notify();                                                                                                \
    if (updated)                                                                                                  \
        emit itemUpdated();

void MediaLayoutItemViewModel::setItemId(const QString& value) { CORVANE_ITEM_SETTER(QString, m_itemId, itemIdChanged, false) }
void MediaLayoutItemViewModel::setItemType(ItemType value) { CORVANE_ITEM_SETTER(ItemType, m_itemType, itemTypeChanged, false) }
void MediaLayoutItemViewModel::setLocked(bool value) { CORVANE_ITEM_SETTER(bool, m_locked, lockedChanged, false) }
void MediaLayoutItemViewModel::setColumn(int value) { CORVANE_ITEM_SETTER(int, m_column, columnChanged, true) }
void MediaLayoutItemViewModel::setRow(int value) { CORVANE_ITEM_SETTER(int, m_row, rowChanged, true) }
void MediaLayoutItemViewModel::setColumnCount(int value) { CORVANE_ITEM_SETTER(int, m_columnCount, columnCountChanged, true) }
void MediaLayoutItemViewModel::setRowCount(int value) { CORVANE_ITEM_SETTER(int, m_rowCount, rowCountChanged, true) }
void MediaLayoutItemViewModel::setRotation(int value) { CORVANE_ITEM_SETTER(int, m_rotation, rotationChanged, true) }
void MediaLayoutItemViewModel::setVerifiedInfo(const QString& value) { CORVANE_ITEM_SETTER(QString, m_verifiedInfo, verifiedInfoChanged, false) }
void MediaLayoutItemViewModel::setWebPageName(const QString& value) { CORVANE_ITEM_SETTER(QString, m_webPageName, webPageNameChanged, false) }
void MediaLayoutItemViewModel::setWebPageUrl(const QUrl& value) { CORVANE_ITEM_SETTER(QUrl, m_webPageUrl, webPageUrlChanged, false) }
void MediaLayoutItemViewModel::setWebPageUseAuth(bool value) { CORVANE_ITEM_SETTER(bool, m_webPageUseAuth, webPageAuthChanged, false) }
void MediaLayoutItemViewModel::setWebPageUser(const QString& value) { CORVANE_ITEM_SETTER(QString, m_webPageUser, webPageAuthChanged, false) }
void MediaLayoutItemViewModel::setWebPagePassword(const QString& value) { CORVANE_ITEM_SETTER(QString, m_webPagePassword, webPageAuthChanged, false) }
void MediaLayoutItemViewModel::setDeviceId(const QString& value) { CORVANE_ITEM_SETTER(QString, m_deviceId, deviceIdChagned, false) }
void MediaLayoutItemViewModel::setChannelId(const QString& value) { CORVANE_ITEM_SETTER(QString, m_channelId, channelIdChanged, false) }
void MediaLayoutItemViewModel::setZoomTargetId(const QString& value) { CORVANE_ITEM_SETTER(QString, m_zoomTargetId, zoomTargetIdChanged, false) }
void MediaLayoutItemViewModel::setImageBackground(bool value) { CORVANE_ITEM_SETTER(bool, m_imageBackground, imageBackgroundChanged, true) }
void MediaLayoutItemViewModel::setItemFillMode(ItemFillMode value) { CORVANE_ITEM_SETTER(ItemFillMode, m_itemFillMode, itemFillModeChanged, true) }
void MediaLayoutItemViewModel::setItemProfile(ItemProfile value) { CORVANE_ITEM_SETTER(ItemProfile, m_itemProfile, itemProfileChanged, true) }
void MediaLayoutItemViewModel::setVideoStatus(bool value) { CORVANE_ITEM_SETTER(bool, m_videoStatus, videoStatusChanged, false) }
void MediaLayoutItemViewModel::setFisheyeDewarpEnable(bool value) { CORVANE_ITEM_SETTER(bool, m_fisheyeDewarpEnable, fisheyeDewarpEnableChanged, true) }
void MediaLayoutItemViewModel::setFisheyeViewMode(FisheyeViewMode value) { CORVANE_ITEM_SETTER(FisheyeViewMode, m_fisheyeViewMode, fisheyeViewModeChanged, true) }
void MediaLayoutItemViewModel::setFileFisheyeEnable(bool value) { CORVANE_ITEM_SETTER(bool, m_fileFisheyeEnable, fileFisheyeEnableChanged, true) }
void MediaLayoutItemViewModel::setFileLensType(const QString& value) { CORVANE_ITEM_SETTER(QString, m_fileLensType, fileLensTypeChanged, true) }
void MediaLayoutItemViewModel::setFileLensLocation(FisheyeLensLocation value) { CORVANE_ITEM_SETTER(FisheyeLensLocation, m_fileLensLocation, fileLensLocationChanged, true) }
void MediaLayoutItemViewModel::setTimeDisplay(bool value) { CORVANE_ITEM_SETTER(bool, m_timeDisplay, timeDisplayChanged, false) }
void MediaLayoutItemViewModel::setInvalid(bool value) { CORVANE_ITEM_SETTER(bool, m_invalid, invalidChanged, false) }

#undef CORVANE_ITEM_SETTER

void MediaLayoutItemViewModel::setBrightness(double value)
{
    if (sameNumber(m_brightness, value))
        return;
    m_brightness = value;
    emit brightnessChanged();
    emit itemUpdated();
}

void MediaLayoutItemViewModel::setContrast(double value)
{
    if (sameNumber(m_contrast, value))
        return;
    m_contrast = value;
    emit contrastChanged();
    emit itemUpdated();
}

void MediaLayoutItemViewModel::setImageOpacity(float value)
{
    if (sameNumber(m_imageOpacity, value))
        return;
    m_imageOpacity = value;
    emit imageOpacityChanged();
    emit itemUpdated();
}

void MediaLayoutItemViewModel::setFileFisheyeRotation(float value)
{
    if (sameNumber(m_fileFisheyeRotation, value))
        return;
    m_fileFisheyeRotation = value;
    emit fileFisheyeRotationChanged();
    emit itemUpdated();
}

void MediaLayoutItemViewModel::setViewPort(const QRectF& value)
{
    if (m_viewPort == value) // QRectF compares fuzzily
        return;
    m_viewPort = value;
    emit viewPortChanged();
    emit itemUpdated();
}

// Written on every call: QML re-applies the positions to the player even
// when the list did not change.
void MediaLayoutItemViewModel::setFisheyeViewPosition(const QVector<qreal>& value)
{
    m_fisheyeViewPosition = value;
    emit fisheyeViewPositionChanged();
    emit itemUpdated();
}

void MediaLayoutItemViewModel::setWebPageId(const QString& value)
{
    if (m_webPageId == value)
        return;
    m_webPageId = value;
    updateWebpageInfo();
    emit webPageIdChanged();
}

void MediaLayoutItemViewModel::setLocalResource(const QUrl& value)
{
    if (m_localResource == value)
        return;
    m_localResource = value;
    emit localResourceChanged();
    refreshVerifiedInfo();
}

void MediaLayoutItemViewModel::initPosition(const QRect& r)
{
    m_column = r.x();
    m_row = r.y();
    m_columnCount = r.width();
    m_rowCount = r.height();
}

void MediaLayoutItemViewModel::updateProperty(MediaLayoutItemViewModel* item)
{
    CLOG_DEBUG(LogTag::None, "MediaLayoutItemViewModel::updateProperty()");
    if (!item || item == this)
        return;
    setItemId(item->itemId());
    setItemType(item->itemType());
    setLocalResource(item->localResource());
    setWebPageId(item->webPageId());
    setWebPageName(item->webPageName());
    setWebPageUrl(item->webPageUrl());
    setWebPageUseAuth(item->webPageUseAuth());
    setWebPageUser(item->webPageUser());
    setWebPagePassword(item->webPagePassword());
    setDeviceId(item->deviceId());
    setChannelId(item->channelId());
    setZoomTargetId(item->zoomTargetId());
    setColumn(item->column());
    setRow(item->row());
    setColumnCount(item->columnCount());
    setRowCount(item->rowCount());
    setViewPort(item->viewPort());
    setRotation(item->rotation());
    setBrightness(item->brightness());
    setContrast(item->contrast());
    setItemProfile(item->itemProfile());
    setItemFillMode(item->itemFillMode());
    setImageBackground(item->imageBackground());
    setImageOpacity(item->imageOpacity());
    setFisheyeDewarpEnable(item->fisheyeDewarpEnable());
    setFisheyeViewMode(item->fisheyeViewMode());
    setFisheyeViewPosition(item->fisheyeViewPosition());
    setFileFisheyeEnable(item->fileFisheyeEnable());
    setFileLensType(item->fileLensType());
    setFileLensLocation(item->fileLensLocation());
    setFileFisheyeRotation(item->fileFisheyeRotation());
    setLocked(item->locked());
}

void MediaLayoutItemViewModel::updateWebpageInfo()
{
    const std::shared_ptr<IMediaCoreLink> link = CorvaneMediaPlayer::coreLink();
    if (!link)
        return;
    Core::Webpage page;
    if (!link->FindWebpage(m_webPageId.toStdString(), page)) {
        CLOG_INFO(LogTag::None, "MediaLayoutItemViewModel::updateWebpageInfo() cannot find webpage ID={}",
                  m_webPageId.toStdString());
        return;
    }
    CLOG_DEBUG(LogTag::None, "MediaLayoutItemViewModel::updateWebpageInfo(), id={}", page.webpageID);
    // All fields first, then the signals: a web tile that reacts to one of
    // them sees the whole new record.
    const QString name = QString::fromStdString(page.name);
    const QString url = QString::fromStdString(page.url);
    const QString user = QString::fromStdString(page.userName);
    const QString password = QString::fromStdString(page.password);
    const bool nameChanged = m_webPageName != name;
    const bool urlChanged = m_webPageUrl.toString() != url;
    const bool authChanged
        = m_webPageUseAuth != page.useAuth || m_webPageUser != user || m_webPagePassword != password;
    if (nameChanged)
        m_webPageName = name;
    if (urlChanged)
        m_webPageUrl = QUrl(url);
    m_webPageUseAuth = page.useAuth;
    m_webPageUser = user;
    m_webPagePassword = password;
    if (urlChanged)
        emit webPageUrlChanged();
    if (nameChanged)
        emit webPageNameChanged();
    if (authChanged) {
        emit webPageAuthChanged();
        emit webpageClear();
    }
}

void MediaLayoutItemViewModel::refreshVerifiedInfo()
{
    const std::shared_ptr<IMediaCoreLink> link = CorvaneMediaPlayer::coreLink();
    if (!link)
        return;
    const auto results = link->SignatureVerifyResults();
    if (!results)
        return;
    const auto found = results->find(m_localResource.toString().toStdString());
    setVerifiedInfo(found == results->end() ? QStringLiteral("Unknown") : verifiedText(found->second));
}

bool MediaLayoutItemViewModel::isSVG(const QUrl& url) const
{
    return localSuffix(url) == QLatin1String("svg");
}

bool MediaLayoutItemViewModel::isMKV(const QUrl& url) const
{
    return localSuffix(url) == QLatin1String("mkv");
}

void MediaLayoutItemViewModel::loadFromLayoutItem(const Core::LayoutItem& record)
{
    m_itemId = QString::fromStdString(record.layoutItemID);
    if (const auto type = LayoutItemTypes::fromCoreItemType(record.itemType))
        m_itemType = *type;
    if (!record.deviceID.empty())
        m_deviceId = QString::fromStdString(record.deviceID);
    if (!record.channelID.empty())
        m_channelId = QString::fromStdString(record.channelID);
    if (!record.zoomTargetID.empty())
        m_zoomTargetId = QString::fromStdString(record.zoomTargetID);
    if (!record.localResource.empty())
        m_localResource = QUrl(QString::fromStdString(record.localResource));
    m_column = record.column;
    m_row = record.row;
    m_columnCount = record.columnCount;
    m_rowCount = record.rowCount;
    m_rotation = record.rotation;
    if (m_itemType == ZoomTarget)
        m_viewPort = QRectF(record.zoomTargetNX, record.zoomTargetNY, record.zoomTargetNWidth,
                            record.zoomTargetNHeight);
    m_brightness = record.brightness;
    m_contrast = record.contrast;
    if (m_itemType == Image) {
        m_imageBackground = record.imageBackground;
        m_imageOpacity = record.imageOpacity;
    }
    if (record.fillMode == PreserveAspectRatio || record.fillMode == Stretch)
        m_itemFillMode = static_cast<ItemFillMode>(record.fillMode);
    if (record.streamProfile >= Auto && record.streamProfile <= Low)
        m_itemProfile = static_cast<ItemProfile>(record.streamProfile);
    m_fisheyeDewarpEnable = record.fisheyeDewarpEnable;
    if (record.fisheyeViewMode >= V_Original && record.fisheyeViewMode <= V_Panorama)
        m_fisheyeViewMode = static_cast<FisheyeViewMode>(record.fisheyeViewMode);
    m_fisheyeViewPosition.clear();
    for (const Core::FisheyePosition& position : record.fisheyePositions)
        m_fisheyeViewPosition << position.pan << position.tilt << position.zoom;
    m_fileFisheyeEnable = record.fisheyeFileEnable;
    if (record.fisheyeFileEnable) {
        m_fileLensType = QString::fromStdString(record.fisheyeFileLensType);
        if (record.fisheyeFileLocation >= L_Ceiling && record.fisheyeFileLocation <= L_Ground)
            m_fileLensLocation = static_cast<FisheyeLensLocation>(record.fisheyeFileLocation);
        m_fileFisheyeRotation = record.fisheyeFileRollAngle;
    }
    // Last: its signals may fire, and receivers then see the whole item.
    if (!record.webpageID.empty()) {
        m_webPageId = QString::fromStdString(record.webpageID);
        updateWebpageInfo();
    }
}

Core::LayoutItem MediaLayoutItemViewModel::toLayoutItem() const
{
    Core::LayoutItem record;
    record.layoutItemID = m_itemId.toStdString();
    record.itemType = LayoutItemTypes::toCoreItemType(m_itemType);
    record.webpageID = m_webPageId.toStdString();
    record.deviceID = m_deviceId.toStdString();
    record.channelID = m_channelId.toStdString();
    record.localResource = m_localResource.isEmpty() ? std::string() : m_localResource.toString().toStdString();
    record.column = m_column;
    record.row = m_row;
    record.columnCount = m_columnCount;
    record.rowCount = m_rowCount;
    record.rotation = m_rotation;
    record.displayInfo = false;
    record.zoomTargetID = m_zoomTargetId.toStdString();
    if (m_itemType == ZoomTarget) {
        record.zoomTargetNX = static_cast<float>(m_viewPort.x());
        record.zoomTargetNY = static_cast<float>(m_viewPort.y());
        record.zoomTargetNWidth = static_cast<float>(m_viewPort.width());
        record.zoomTargetNHeight = static_cast<float>(m_viewPort.height());
    }
    record.brightness = static_cast<float>(m_brightness);
    record.contrast = static_cast<float>(m_contrast);
    if (m_itemType == Image) {
        record.imageBackground = m_imageBackground;
        record.imageOpacity = m_imageOpacity;
    }
    record.fillMode = m_itemFillMode;
    record.streamProfile = m_itemProfile;
    record.fisheyeDewarpEnable = m_fisheyeDewarpEnable;
    record.fisheyeViewMode = m_fisheyeViewMode;
    if (m_fisheyeDewarpEnable && m_fisheyeViewMode != V_Original) {
        // Whole triples only; a trailing incomplete one is left out.
        for (int i = 0; i + 2 < m_fisheyeViewPosition.size(); i += 3) {
            Core::FisheyePosition position;
            position.pan = static_cast<float>(m_fisheyeViewPosition[i]);
            position.tilt = static_cast<float>(m_fisheyeViewPosition[i + 1]);
            position.zoom = static_cast<float>(m_fisheyeViewPosition[i + 2]);
            record.fisheyePositions.push_back(position);
        }
    }
    record.fisheyeFileEnable = m_fileFisheyeEnable;
    if (m_fileFisheyeEnable) {
        record.fisheyeFileLensType = m_fileLensType.toStdString();
        record.fisheyeFileLocation = m_fileLensLocation;
        record.fisheyeFileRollAngle = m_fileFisheyeRotation;
    }
    return record;
}

} // namespace Corvane::Media
