/*
 * Holds one search result and turns it into what a tile shows: texts worked out from
 * m_metaAttribute at each read, and a picture from a bounded decode. The picture is in one of two
 * states, a plain m_image with m_snapshot empty or a kept JPEG with m_image null, and the methods
 * that replace it set all four picture members together. displayImage remembers the box its
 * picture was fitted to, so a resized tile is refitted at its next read. The reported size has to
 * be set before a snapshot is decoded, because the decode limits come from it.
 */
#include "BestShotItemModel.h"

#include "LicensePlatePattern.h"

#include "Log.h"

#include <Image/BoundedImageDecode.h>
#include <Locale/QLocaleManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/DeviceChannel.h>
#include <Requests/DeviceSearchRequests.h>

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QSize>
#include <QtGlobal>

#include <algorithm>
#include <set>

using Corvane::Device::AiClassType;
using Corvane::Device::MetaFilter;

namespace {

constexpr const char* kContext = "CorvaneLinguist";

QString Translated(const std::string& text)
{
    return QCoreApplication::translate(kContext, text.c_str());
}

// Exactly one value: its translation; otherwise "-".
QString OneValue(const std::vector<std::string>& values)
{
    return values.size() == 1 ? Translated(values.front()) : QStringLiteral("-");
}

// One or two colours, the second after ", "; otherwise "-".
QString Colours(const std::vector<std::string>& values)
{
    if (values.size() == 1)
        return Translated(values[0]);
    if (values.size() == 2)
        return Translated(values[0]) + QStringLiteral(", ") + Translated(values[1]);
    return QStringLiteral("-");
}

// Exactly one value: `worn` when it is "Wear", else `notWorn`; otherwise "-".
QString Worn(const std::vector<std::string>& values, const char* worn, const char* notWorn)
{
    if (values.size() != 1)
        return QStringLiteral("-");
    return QCoreApplication::translate(kContext, values.front() == "Wear" ? worn : notWorn);
}

// A list with values passes a non-empty set when one of them is in it.
bool Passes(const std::vector<std::string>& values, const std::set<std::string>& accepted)
{
    // Either side being empty rejects nothing. Values red and blue against a set of blue pass; red
    // alone against blue fails.
    if (values.empty() || accepted.empty())
        return true;
    return std::any_of(values.begin(), values.end(),
                       [&](const std::string& value) { return accepted.count(value) != 0; });
}

} // namespace

BestShotItemModel::BestShotItemModel(QObject* parent)
    : BestShotItemModel(QCoreServiceManager::Instance(), parent)
{
}

// The item starts hidden and without a size, so pictureBox is -2 x -2 and FittedPicture hands the
// placeholder back as it is until a layout sets width and height.
BestShotItemModel::BestShotItemModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_image(Placeholder())
    , m_bridge(bridge)
{
}

BestShotItemModel::~BestShotItemModel() = default;

QImage BestShotItemModel::Placeholder()
{
    QImage placeholder(1, 1, QImage::Format_RGB888);
    placeholder.fill(QColor(35, 35, 35));
    return placeholder;
}

QImage BestShotItemModel::image() const
{
    if (m_snapshot.isEmpty())
        return m_image;
    // It decoded when it was accepted; the same bytes decode the same way.
    const QImage picture = DecodeBestShot(m_snapshot, m_imageWidth, m_imageHeight);
    return picture.isNull() ? Placeholder() : picture;
}

// m_snapshot has to go because image() prefers it to m_image, and the null m_shown makes
// displayImage fit the new picture. The members change before the signals, as a receiver may read
// them from its slot.
void BestShotItemModel::setImage(const QImage& image)
{
    m_image = image;
    m_snapshot.clear();
    m_shown = QImage();
    m_shownBox = QSize();
    emit imageChanged();
    emit itemChanged(this);
}

QSize BestShotItemModel::pictureBox() const
{
    return {m_width - 2 * kPictureInset, m_height - 2 * kPictureInset};
}

QImage BestShotItemModel::displayImage() const
{
    const QSize box = pictureBox();
    // Setting the tile's width or height clears nothing; the changed box is noticed here. With a
    // snapshot kept, image() then decodes the JPEG again, so the first read after a resize is the
    // costly one.
    if (m_shown.isNull() || m_shownBox != box) {
        m_shown = FittedPicture(image(), box);
        m_shownBox = box;
    }
    return m_shown;
}

// `box` is the one `shown` was fitted to: if the tile was resized while a worker decoded,
// displayImage sees the difference and fits again. `jpeg` must not be empty, because m_image is
// dropped here and image() would have only that null picture to return.
void BestShotItemModel::setDecodedSnapshot(const QByteArray& jpeg, const QImage& shown, const QSize& box)
{
    m_image = QImage();
    m_snapshot = jpeg;
    m_shown = shown;
    m_shownBox = box;
    emit imageChanged();
    emit itemChanged(this);
}

QImage BestShotItemModel::DecodeForTile(const QByteArray& jpeg, int reportedWidth, int reportedHeight, const QSize& box)
{
    return FittedPicture(DecodeBestShot(jpeg, reportedWidth, reportedHeight), box);
}

// The copies share their data, so no pixels are duplicated. The reported size is not taken over: a
// later decode in image() is limited by this item's own imageWidth and imageHeight.
void BestShotItemModel::sharePictureOf(const BestShotItemModel& other)
{
    m_image = other.m_image;
    m_snapshot = other.m_snapshot;
    m_shown = other.m_shown;
    m_shownBox = other.m_shownBox;
    emit imageChanged();
    emit itemChanged(this);
}

namespace {

// The size QImage::scaledToWidth / scaledToHeight give with the fast
// transformation (what the tile's image item uses): the other side rounded.
QSize ToWidth(const QSize& size, int width)
{
    const qreal factor = static_cast<qreal>(width) / size.width();
    return {width, qRound(factor * size.height())};
}

QSize ToHeight(const QSize& size, int height)
{
    const qreal factor = static_cast<qreal>(height) / size.height();
    return {qRound(factor * size.width()), height};
}

} // namespace

QImage BestShotItemModel::FittedPicture(const QImage& picture, const QSize& box)
{
    if (picture.isNull() || box.width() <= 0 || box.height() <= 0)
        return picture;
    // The image item's own fitting: by width for a wide picture, then by
    // height if still too high; the other way round for a tall one. The
    // picture is scaled once, smoothly, to the size that gives.
    QSize fitted = picture.size();
    // A 400 x 300 picture in a 200 x 100 box first becomes 200 x 150, which is too high, and then
    // 133 x 100. A 300 x 400 picture goes by height at once, to 75 x 100.
    if (fitted.width() < fitted.height()) {
        fitted = ToHeight(fitted, box.height());
        if (fitted.width() > box.width())
            fitted = ToWidth(fitted, box.width());
    } else {
        fitted = ToWidth(fitted, box.width());
        if (fitted.height() > box.height())
            fitted = ToHeight(fitted, box.height());
    }
    // One side that would not shrink is enough to keep the original. The empty test is for very
    // thin pictures: 10000 x 1 in a 100 x 100 box rounds to 100 x 0, which would scale to a null
    // image.
    if (fitted.width() >= picture.width() || fitted.height() >= picture.height() || fitted.isEmpty())
        return picture; // never enlarged: the item does that as it draws
    return picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void BestShotItemModel::setImageWidth(int imageWidth)
{
    m_imageWidth = imageWidth;
    emit imageWidthChanged(imageWidth);
}

void BestShotItemModel::setImageHeight(int imageHeight)
{
    m_imageHeight = imageHeight;
    emit imageHeightChanged(imageHeight);
}

// The place and size setters raise their own signal but not itemChanged, so a list holding the
// item sends no dataChanged for each step of a layout; BestShotListModel::updatePositionRoles
// announces the rows together.
void BestShotItemModel::setX(int x)
{
    m_x = x;
    emit xChanged(x);
}

void BestShotItemModel::setY(int y)
{
    m_y = y;
    emit yChanged(y);
}

void BestShotItemModel::setWidth(int width)
{
    m_width = width;
    emit widthChanged(width);
}

void BestShotItemModel::setHeight(int height)
{
    m_height = height;
    emit heightChanged(height);
}

void BestShotItemModel::setRowNumber(int rowNumber)
{
    m_rowNumber = rowNumber;
    emit rowNumberChanged(rowNumber);
}

void BestShotItemModel::setSequenceOfRow(int sequenceOfRow)
{
    m_sequenceOfRow = sequenceOfRow;
    emit sequenceOfRowChanged(sequenceOfRow);
}

void BestShotItemModel::setVisible(bool visible)
{
    m_visible = visible;
    emit visibleChanged(visible);
}

void BestShotItemModel::setFlagChecked(bool flagChecked)
{
    CLOG_DEBUG(Corvane::LogTag::None, "setFlagChecked {}", flagChecked);
    m_flagChecked = flagChecked;
    // The flag travels from copy to source, not back. Nothing stops at an unchanged value, so a
    // chain of source items must not form a loop.
    if (m_sourceItem)
        m_sourceItem->setFlagChecked(flagChecked);
    emit itemChanged(this);
    emit flagCheckedChanged(flagChecked);
}

QString BestShotItemModel::cameraName() const
{
    // m_bridge turns null when the bridge is destroyed; the name is then empty, as it is for a
    // channel that is not found.
    const QPointer<QCoreServiceDatabase> db = m_bridge ? m_bridge->DB() : nullptr;
    Corvane::Core::DeviceChannel channel;
    if (!db || !db->FindChannel(m_metaAttribute.deviceId, std::to_string(m_metaAttribute.channelId), channel))
        return {};
    return QString::fromStdString(channel.name);
}

QString BestShotItemModel::displayTime() const
{
    return Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(m_metaAttribute.deviceTime);
}

QString BestShotItemModel::personGender() const
{
    return OneValue(m_metaAttribute.personGender);
}

QString BestShotItemModel::personClothingTopColor() const
{
    return Colours(m_metaAttribute.personClothingTopColor);
}

QString BestShotItemModel::personClothingBottomColor() const
{
    return Colours(m_metaAttribute.personClothingBottomColor);
}

QString BestShotItemModel::personBag() const
{
    return Worn(m_metaAttribute.personBag, "Bag", "No bag");
}

QString BestShotItemModel::faceGender() const
{
    return OneValue(m_metaAttribute.faceGender);
}

QString BestShotItemModel::faceAge() const
{
    return OneValue(m_metaAttribute.faceAge);
}

QString BestShotItemModel::faceGlasses() const
{
    return Worn(m_metaAttribute.faceGlasses, "Glasses", "No glasses");
}

QString BestShotItemModel::faceMask() const
{
    // QT_TRANSLATE_NOOP only marks the text for extraction and returns it unchanged. Its context
    // has to equal kContext, or the lookup in Worn would miss the translation.
    return Worn(m_metaAttribute.faceMask, QT_TRANSLATE_NOOP("CorvaneLinguist", "Face mask"),
                QT_TRANSLATE_NOOP("CorvaneLinguist", "No face mask"));
}

QString BestShotItemModel::vehicleType() const
{
    return OneValue(m_metaAttribute.vehicleType);
}

QString BestShotItemModel::vehicleColor() const
{
    return Colours(m_metaAttribute.vehicleColor);
}

QString BestShotItemModel::ocrNumber() const
{
    CLOG_DEBUG(Corvane::LogTag::None, "BestShotItemModel::ocrNumber() {}", m_metaAttribute.ocrNumber);
    return QString::fromStdString(m_metaAttribute.ocrNumber);
}

// m_metaAttr points at this item's own copy, so it sees later changes such as setBookmarkId and is
// valid only while the item lives.
void BestShotItemModel::setMetaAttribute(const Corvane::Device::MetaAttribute& metaAttribute)
{
    m_metaAttribute = metaAttribute;
    m_metaAttr.metaAttribute = &m_metaAttribute;
}

void BestShotItemModel::applyFilter(const MetaFilter& filter)
{
    m_visible = PassesFilter(m_metaAttribute, filter);
}

bool BestShotItemModel::PassesFilter(const Corvane::Device::MetaAttribute& r, const MetaFilter& filter)
{
    switch (r.attributeType) {
    case static_cast<int>(AiClassType::Person):
        if (!Passes(r.personGender, filter.personGender)) {
            CLOG_DEBUG(Corvane::LogTag::None, "BestShotItemModel::applyFilter - personGender no more object");
            return false;
        }
        // These lists must pass together. A person with a red top and no bag value passes a filter
        // on red tops and bags, since a missing value rejects nothing.
        return Passes(r.personClothingTopColor, filter.personClothingTop) &&
               Passes(r.personClothingBottomColor, filter.personClothingBottom) &&
               Passes(r.personBag, filter.personBag);
    case static_cast<int>(AiClassType::Vehicle):
        return Passes(r.vehicleType, filter.vehicleType) && Passes(r.vehicleColor, filter.vehicleColor);
    case static_cast<int>(AiClassType::Face):
        // The hat is not filtered on.
        return Passes(r.faceGender, filter.faceGender) && Passes(r.faceAge, filter.faceAgeType) &&
               Passes(r.faceGlasses, filter.faceOpticals) && Passes(r.faceMask, filter.faceMask);
    case static_cast<int>(AiClassType::Ocr):
        // Passes' rule for empty values does not apply to plates: the pattern alone decides, also
        // for an empty number or filter text.
        return LicensePlatePattern(filter.ocrLicensePlateText).matches(r.ocrNumber);
    default:
        return true;
    }
}

namespace {

// Twice the reported size each way, never over the side limit; the
// product is formed in 64 bits so that no reported size overflows.
int DecodeBound(int reported)
{
    if (reported <= 0)
        return Corvane::kMaxPictureSide;
    // A reported 640 gives 1280, or kMaxPictureSide if that is smaller. The limit also makes the
    // cast back to int lossless.
    return static_cast<int>(std::min<long long>(2LL * reported, Corvane::kMaxPictureSide));
}

} // namespace

QImage BestShotItemModel::DecodeBestShot(const std::vector<unsigned char>& bytes, int reportedWidth,
                                         int reportedHeight)
{
    return Corvane::DecodeBoundedImage(bytes, DecodeBound(reportedWidth), DecodeBound(reportedHeight));
}

QImage BestShotItemModel::DecodeBestShot(const QByteArray& bytes, int reportedWidth, int reportedHeight)
{
    return Corvane::DecodeBoundedImage(bytes, DecodeBound(reportedWidth), DecodeBound(reportedHeight));
}

bool BestShotItemModel::setImageFromSnapshot(const std::vector<unsigned char>& bytes)
{
    const QImage picture = DecodeBestShot(bytes, m_imageWidth, m_imageHeight);
    if (picture.isNull()) {
        CLOG_DEBUG(Corvane::LogTag::None, "BestShotItemModel::setImageFromSnapshot refused, {} bytes, reported {}x{}",
                   bytes.size(), m_imageWidth, m_imageHeight);
        return false;
    }
    // The JPEG is kept, the full picture is not: the tile keeps only the
    // picture at the size it shows.
    const QSize box = pictureBox();
    // QByteArray copies the bytes, so the caller's vector may go afterwards. On an item without a
    // size the box is negative and m_shown holds the full picture until the first displayImage
    // read after the tile is sized.
    setDecodedSnapshot(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())),
                       FittedPicture(picture, box), box);
    return true;
}
