/*
 * Keeps the tiles as a flat Qt list and arranges the visible ones in justified rows, newest first.
 * Items come in through appendItem, have their visibility decided by applyFilter, setAllVisible or
 * setData, and get their place from layoutItems, which also records each row's width, tile count
 * and first list index. Filtering and placing write into the items without dataChanged, so the
 * order is filter, layoutItems, then updatePositionRoles to make views read the result. The list
 * owns its items and deletes them in clearAll.
 */
#include "BestShotListModel.h"

#include "BestShotItemModel.h"
#include "QMetaAttribute.h"

#include "Log.h"

#include <QVector>

#include <algorithm>

namespace {

// Roles whose values a change of one item's picture, place or flags moves.
const QVector<int> kItemRoles = {BestShotListModel::ImageRole,    BestShotListModel::BestShotWidthRole,
                                 BestShotListModel::BestShotHeightRole, BestShotListModel::PointXRole,
                                 BestShotListModel::PointYRole,   BestShotListModel::VisibleRole,
                                 BestShotListModel::FlagCheckedRole};
// The picture is among these because displayImage depends on the tile's size; the flag is not, as
// a layout leaves it alone.
const QVector<int> kPositionRoles = {BestShotListModel::ImageRole,    BestShotListModel::BestShotWidthRole,
                                     BestShotListModel::BestShotHeightRole, BestShotListModel::PointXRole,
                                     BestShotListModel::PointYRole,   BestShotListModel::VisibleRole};

// A device may report any picture size; a tile is never wider than this,
// so that no row arithmetic can overflow. Such a tile fills a row alone.
constexpr double kWidestTile = 1 << 20;

int TileWidth(const BestShotItemModel& item, int tileHeight)
{
    if (item.imageHeight() <= 0)
        return tileHeight; // no known aspect: a square tile
    // A 1920 x 1080 picture at tile height 180 gives a width of 320. Working in double keeps the
    // product from overflowing, and the clamp turns a negative reported width into 0 before the
    // cast.
    const double width = static_cast<double>(item.imageWidth()) * tileHeight / item.imageHeight();
    return static_cast<int>(std::clamp(width, 0.0, kWidestTile));
}

} // namespace

BestShotListModel::BestShotListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // data() hands out a QMetaAttribute* inside a QVariant for MetaAttrRole, so the type is
    // registered before the model has rows to read.
    QMetaAttribute::RegisterMetaType();
    m_roleNames = {
        {ImageRole, "image"},
        {BestShotWidthRole, "bestShotWidth"},
        {BestShotHeightRole, "bestShotHeight"},
        {PointXRole, "pointX"},
        {PointYRole, "pointY"},
        {SequenceRole, "sequence"},
        {VisibleRole, "visible"},
        {FlagCheckedRole, "flagChecked"},
        {AttributeTypeRole, "attributeType"},
        {CameraNameRole, "cameraName"},
        {DisplayTimeRole, "displayTime"},
        {DeviceIdRole, "deviceId"},
        {ChannelIdRole, "channelId"},
        {DeviceTimeRole, "deviceTime"},
        {PersonGenderRole, "personGender"},
        {PersonClothingTopColorRole, "personClothingTopColor"},
        {PersonClothingBottomColorRole, "personClothingBottomColor"},
        {PersonBagRole, "personBag"},
        {FaceGenderRole, "faceGender"},
        {FaceAgeRole, "faceAge"},
        {FaceGlassesRole, "faceGlasses"},
        {FaceMaskRole, "faceMask"},
        {VehicleTypeRole, "vehicleType"},
        {VehicleColorRole, "vehicleColor"},
        {OcrNumberRole, "ocrNumber"},
        {MetaAttrRole, "metaAttr"},
        {BookmarkIdRole, "bookmarkId"},
        {EventLogIdRole, "eventLogId"},
    };
}

BestShotListModel::~BestShotListModel() = default;

int BestShotListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: items have no children (views ask with a valid parent).
    return parent.isValid() ? 0 : m_items.size();
}

QVariant BestShotListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= m_items.size()) {
        CLOG_DEBUG(Corvane::LogTag::None, "BestShotListModel::data return");
        return {};
    }
    const BestShotItemModel& item = *m_items[index.row()];
    switch (role) {
    case ImageRole: return item.displayImage();
    case BestShotWidthRole: return item.width();
    case BestShotHeightRole: return item.height();
    case PointXRole: return item.x();
    case PointYRole: return item.y();
    // The place in the whole list, which changes when the list is sorted; it is not the item's
    // sequenceOfRow.
    case SequenceRole: return index.row();
    case VisibleRole: return item.visible();
    case FlagCheckedRole: return item.flagChecked();
    case AttributeTypeRole: return item.attributeType();
    case CameraNameRole: return item.cameraName();
    case DisplayTimeRole: return item.displayTime();
    case DeviceIdRole: return item.deviceId();
    case ChannelIdRole: return item.channelId();
    case DeviceTimeRole: return item.deviceTime();
    case PersonGenderRole: return item.personGender();
    case PersonClothingTopColorRole: return item.personClothingTopColor();
    case PersonClothingBottomColorRole: return item.personClothingBottomColor();
    case PersonBagRole: return item.personBag();
    case FaceGenderRole: return item.faceGender();
    case FaceAgeRole: return item.faceAge();
    case FaceGlassesRole: return item.faceGlasses();
    case FaceMaskRole: return item.faceMask();
    case VehicleTypeRole: return item.vehicleType();
    case VehicleColorRole: return item.vehicleColor();
    case OcrNumberRole: return item.ocrNumber();
    // Points into the item, so it must not be used after clearAll has deleted the items.
    case MetaAttrRole: return QVariant::fromValue(item.metaAttr());
    case BookmarkIdRole: return item.bookmarkId();
    case EventLogIdRole: return item.eventLogId();
    default: return {};
    }
}

bool BestShotListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.row() < 0 || index.row() >= m_items.size())
        return false;
    BestShotItemModel* item = m_items[index.row()];
    if (role == VisibleRole) {
        CLOG_DEBUG(Corvane::LogTag::None, "BestShotListModel::setData VisibleRole {}", value.toString().toStdString());
        item->setVisible(value.toBool());
        // setVisible does not raise itemChanged, so this is the only notice a view gets. The other
        // tiles stay where they are until the next layoutItems.
        emit dataChanged(index, index, {VisibleRole});
        return true;
    }
    if (role == FlagCheckedRole) {
        CLOG_DEBUG(Corvane::LogTag::None, "BestShotListModel::setData FlagCheckedRole {}",
                   value.toString().toStdString());
        item->setFlagChecked(value.toBool());
        emit dataChanged(index, index, {FlagCheckedRole});
        return true;
    }
    return false;
}

// The list takes the item over, and the same item must not be added twice, or clearAll would
// delete it twice. It goes to the end whatever its time; the next layoutItems sorts it in and
// gives it a place.
void BestShotListModel::appendItem(BestShotItemModel* item)
{
    if (!item)
        return;
    connect(item, &BestShotItemModel::itemChanged, this, &BestShotListModel::itemChanged);
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size());
    m_items.append(item);
    endInsertRows();
}

void BestShotListModel::itemChanged(BestShotItemModel* item)
{
    const int row = m_items.indexOf(item);
    if (row < 0)
        return;
    emit dataChanged(index(row), index(row), kItemRoles);
}

// No dataChanged is sent and no tile moves: layoutItems and updatePositionRoles have to follow.
void BestShotListModel::applyFilter(const Corvane::Device::MetaFilter& filter)
{
    for (BestShotItemModel* item : qAsConst(m_items))
        item->applyFilter(filter);
}

void BestShotListModel::setAllVisible(bool visible)
{
    for (BestShotItemModel* item : qAsConst(m_items))
        item->setVisible(visible);
}

int BestShotListModel::visibleCount() const
{
    return static_cast<int>(
        std::count_if(m_items.begin(), m_items.end(), [](const BestShotItemModel* item) { return item->visible(); }));
}

void BestShotListModel::clearAll()
{
    // With no items the range below would be 0 to -1, which is not a valid removal.
    if (m_items.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
    // Copies that name one of these items as their source must be gone by now, since they keep a
    // plain pointer to it.
    qDeleteAll(m_items);
    m_items.clear();
    m_rowStarts.clear();
    m_laidOutCount = 0;
    endRemoveRows();
}

void BestShotListModel::updatePositionRoles(int firstRow)
{
    if (m_items.isEmpty())
        return;
    // With 10 items, 50 becomes 9 and -1 becomes 0. Rows before `firstRow` are not announced, so
    // it must not lie beyond the first tile that moved.
    const int first = std::clamp(firstRow, 0, m_items.size() - 1);
    emit dataChanged(index(first), index(m_items.size() - 1), kPositionRoles);
}

void BestShotListModel::setBookmark(const std::string& eventLogId, const std::string& bookmarkId)
{
    const QString id = QString::fromStdString(eventLogId);
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items[row]->eventLogId() == id) {
            m_items[row]->setBookmarkId(bookmarkId);
            emit dataChanged(index(row), index(row), {BookmarkIdRole});
            return;
        }
    }
}

void BestShotListModel::removeBookmark(const std::string& bookmarkId)
{
    const QString id = QString::fromStdString(bookmarkId);
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items[row]->bookmarkId() == id) {
            m_items[row]->setBookmarkId(std::string());
            emit dataChanged(index(row), index(row), {BookmarkIdRole});
            return;
        }
    }
}

void BestShotListModel::sortNewestFirst()
{
    // Strictly newer, so items with equal times count as sorted and the stable sort keeps their
    // present order.
    auto newer = [](const BestShotItemModel* a, const BestShotItemModel* b) { return a->deviceTime() > b->deviceTime(); };
    if (std::is_sorted(m_items.begin(), m_items.end(), newer))
        return;
    // The rows change places: views and persistent indexes are told, so no
    // delegate keeps showing the texts of the item that used to be there.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes know only row numbers, so the item behind each is noted before the sort
    // and looked up after it. With times 10, 30, 20 an index on row 0 has to end on row 2.
    // `before` and `after` must match entry by entry.
    const QModelIndexList before = persistentIndexList();
    QList<BestShotItemModel*> oldOrder;
    for (const QModelIndex& persistent : before)
        oldOrder.append(m_items[persistent.row()]);
    std::stable_sort(m_items.begin(), m_items.end(), newer);
    QModelIndexList after;
    for (BestShotItemModel* item : qAsConst(oldOrder))
        after.append(index(m_items.indexOf(item)));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void BestShotListModel::layoutItems(int viewWidth, int tileHeight)
{
    // Must come first: the row starts and the early break below rely on row numbers that do not
    // fall along the list.
    sortNewestFirst();
    // Tile height 100 gives a gap of 5 and a row pitch of 108.
    const int gap = tileHeight / 50 + 3;
    const int rowPitch = tileHeight / 50 + tileHeight + 6;
    m_rowWidths.clear();
    m_rowCounts.clear();
    int row = 0;
    int usedWidth = 0;
    int count = 0;
    for (BestShotItemModel* item : qAsConst(m_items)) {
        if (!item->visible())
            continue; // keeps its old geometry
        item->setHeight(tileHeight);
        const int width = TileWidth(*item, tileHeight);
        item->setWidth(width);
        int x = 0;
        int advance = width;
        // The gap is counted even for a row's first tile. In a view 500 wide with a gap of 5,
        // tiles of 150 go to x 0, 155 and 310, using 460; a fourth would need 615 and opens the
        // next row.
        if (width + gap + usedWidth < viewWidth) {
            if (count > 0) {
                x = usedWidth + gap;
                advance += gap;
            }
        } else {
            // A tile too wide for an empty row comes here as well. If it is the first one, row 0
            // is closed with no tiles and the tile lands in row 1.
            m_rowWidths.append(usedWidth);
            m_rowCounts.append(count);
            ++row;
            usedWidth = 0;
            count = 0;
        }
        item->setX(x);
        item->setY(row * rowPitch);
        item->setRowNumber(row);
        item->setSequenceOfRow(count);
        usedWidth += advance;
        ++count;
    }
    // The row still open is closed here, so there is at least one row even when no tile is
    // visible.
    m_rowWidths.append(usedWidth);
    m_rowCounts.append(count);
    m_rowPitch = rowPitch;
    m_laidOutCount = m_items.size();
    // Where each row starts in the list (rows run in list order: newest
    // first). An empty row starts where the next one does.
    m_rowStarts.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->visible())
            continue;
        while (m_rowStarts.size() <= m_items[i]->rowNumber())
            m_rowStarts.append(i);
    }
    // One entry more than there are rows: the end of row r can be read as the start of row r + 1,
    // for the last row too.
    while (m_rowStarts.size() <= m_rowWidths.size())
        m_rowStarts.append(m_items.size());

    // Justify every row but the last: spread its free width over its gaps.
    const int lastRow = m_rowWidths.size() - 1;
    for (BestShotItemModel* item : qAsConst(m_items)) {
        if (!item->visible())
            continue;
        const int r = item->rowNumber();
        if (r >= lastRow)
            break; // newest first: the rest are in the last row
        // Negative only for a tile wider than the view, which is alone in its row; its sequence is
        // 0, so it is not shifted.
        const int freeWidth = viewWidth - m_rowWidths[r];
        const int tiles = m_rowCounts[r];
        if (freeWidth == 0)
            continue;
        const int spacing = tiles >= 2 ? freeWidth / (tiles - 1) : freeWidth;
        const int extra = tiles >= 2 ? freeWidth % (tiles - 1) : 0;
        const int seq = item->sequenceOfRow();
        // The remainder goes one pixel each to the leftmost gaps. Three tiles with 41 free get
        // spacing 20 and extra 1, so they shift by 0, 21 and 41 and the last one ends at the
        // view's right edge.
        const int shift = seq * spacing + (extra > 0 ? std::min(seq, extra) : extra);
        item->setX(item->x() + shift);
    }
}
