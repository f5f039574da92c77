/*
 * Keeps the masks in a map ordered by id and takes a row number from an entry's position in that
 * map, so lookups by id and by row read the same store. Changes by id find their row through
 * rowOf, while edits from a view arrive by row in setData. For tracking, initTempMaskIndicatorList
 * has to come first to empty the temporary mask and give it the selected mask's id;
 * addTempMaskIndicator then collects keys, and applyTempMaskRects merges them and resets it. The
 * rectangle queries with a useTemp flag read that temporary mask in place of the selected one
 * while it fills.
 */
#include "Masking/MaskItemListModel.h"

#include "Log.h"

#include <QDebug>
#include <QRect>
#include <QString>
#include <QVariant>

#include <iterator>
#include <utility>

namespace Corvane::Media {

namespace {
constexpr const char* kMaskItemListModelTag = "[MaskItemListModel] ";
} // namespace

MaskItemListModel::MaskItemListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

MaskItemListModel::~MaskItemListModel()
{
    // The rows go while the object is still a complete model, so attached views are told of the
    // removal before the base class destructor runs.
    clear();
    CLOG_DEBUG(kMaskItemListModelTag, "~MaskItemListModel()");
}

int MaskItemListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is one of the rows, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QHash<int, QByteArray> MaskItemListModel::roleNames() const
{
    // QML delegates reach a role through these names, so a role left out here would have no name
    // for them to bind to.
    return {
        {MaskIdRole, "maskId"},       {MaskTypeRole, "maskType"},   {SelectedRole, "selected"},
        {VisibleRole, "visible"},     {CropImageRole, "cropImage"}, {StartTimeRole, "startTime"},
        {EndTimeRole, "endTime"},     {MaskNameRole, "maskName"},
    };
}

MaskItem* MaskItemListModel::itemAtRow(int row) const
{
    // Without this check std::next could step past the end of the map, which is undefined. The
    // step itself walks entry by entry, so its cost grows with the row.
    if (row < 0 || row >= static_cast<int>(m_items.size()))
        return nullptr;
    return std::next(m_items.begin(), row)->second.get();
}

// The row is the number of smaller ids in the map: with ids 2, 5 and 9, id 5 is row 1. An unknown
// id gives -1, which callers test before building an index.
int MaskItemListModel::rowOf(int maskId) const
{
    const auto it = m_items.find(maskId);
    return it == m_items.end() ? -1 : static_cast<int>(std::distance(m_items.begin(), it));
}

const MaskItem* MaskItemListModel::maskItem(int maskId) const
{
    const auto it = m_items.find(maskId);
    return it == m_items.end() ? nullptr : it->second.get();
}

QVariant MaskItemListModel::data(const QModelIndex& index, int role) const
{
    // An index that is invalid, has a parent or points at another column names no mask; it ends as
    // a null item and an empty QVariant.
    const MaskItem* item = index.isValid() && !index.parent().isValid() && index.column() == 0
                               ? itemAtRow(index.row())
                               : nullptr;
    if (!item)
        return {};
    switch (role) {
    case MaskIdRole:
        return item->maskId;
    case MaskTypeRole:
        return item->maskType;
    case SelectedRole:
        return item->selected;
    case VisibleRole:
        return item->visible;
    case CropImageRole:
        return item->cropImage;
    case StartTimeRole:
        // QMap::firstKey must not be called on an empty map, so a mask without keys answers with
        // an invalid QVariant instead of a time.
        return item->isEmpty() ? QVariant() : QVariant(item->keys().firstKey());
    case EndTimeRole:
        return item->isEmpty() ? QVariant() : QVariant(item->keys().lastKey());
    case MaskNameRole:
        return item->maskName;
    default:
        return {};
    }
}

Qt::ItemFlags MaskItemListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    // Item views open an editor only for an index with this flag, and the list base class does not
    // set it.
    if (index.isValid())
        result |= Qt::ItemIsEditable;
    return result;
}

bool MaskItemListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    MaskItem* item = index.isValid() && !index.parent().isValid() && index.column() == 0
                         ? itemAtRow(index.row())
                         : nullptr;
    if (!item)
        return false;
    switch (role) {
    case SelectedRole:
        item->selected = value.toBool();
        CLOG_DEBUG(kMaskItemListModelTag, "MaskItemListModel::setData id: {} row: {} selected: {}", item->maskId, index.row(),
                   item->selected);
        break;
    case VisibleRole:
        item->visible = value.toBool();
        break;
    case StartTimeRole: {
        const qint64 t = value.toLongLong();
        // Without keys there is no start to move. The break still leads to dataChanged and a true
        // result.
        if (item->isEmpty())
            break;
        const qint64 first = item->keys().firstKey();
        if (t > first) {
            CLOG_DEBUG(kMaskItemListModelTag, "MaskItemListModel::setData StartTimeRole Delete");
            item->setStartTime(t);
        } else if (t < first) {
            CLOG_DEBUG(kMaskItemListModelTag, "MaskItemListModel::setData StartTimeRole Add");
            // An earlier start adds a copy of the first key under the new time and leaves the old
            // key in place, so the rectangle stands still between the two. With a first key at
            // 1000 and a start of 400, the keys at 400 and 1000 hold the same rectangle.
            MaskIndicator indicator = item->keys().first();
            indicator.time = t;
            item->setMaskIndicator(indicator);
        } else {
            CLOG_DEBUG(kMaskItemListModelTag, "MaskItemListModel::setData StartTimeRole No Action");
        }
        break;
    }
    case EndTimeRole: {
        const qint64 t = value.toLongLong();
        if (item->isEmpty())
            break;
        const qint64 last = item->keys().lastKey();
        if (t > last) {
            CLOG_DEBUG(kMaskItemListModelTag, "MaskItemListModel::setData EndTimeRole Add");
            // A later end mirrors the earlier start: the last key is repeated at the new time, so
            // the mask rests there from its old end on.
            MaskIndicator indicator = item->keys().last();
            indicator.time = t;
            item->setMaskIndicator(indicator);
        } else if (t < last) {
            CLOG_DEBUG(kMaskItemListModelTag, "MaskItemListModel::setData EndTimeRole Delete");
            item->setEndTime(t);
        } else {
            CLOG_DEBUG(kMaskItemListModelTag, "MaskItemListModel::setData EndTimeRole No Action");
        }
        break;
    }
    case MaskNameRole:
        item->maskName = value.toString();
        break;
    default:
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

void MaskItemListModel::addMask(std::unique_ptr<MaskItem> item)
{
    if (!item)
        return;
    // The id is read before the pointer is moved into the map, after which item is null.
    const int id = item->maskId;
    const auto existing = m_items.find(id);
    if (existing != m_items.end()) {
        // The screen hands out fresh ids; a repeated one replaces that mask.
        existing->second = std::move(item);
        // The replaced mask keeps its id and so its row; dataChanged without roles tells views to
        // reread the whole row.
        const QModelIndex at = index(rowOf(id));
        emit dataChanged(at, at);
        emit itemAdded();
        return;
    }
    // upper_bound finds the first larger id, and its position is the row to announce. Adding 5 to
    // ids 1, 4 and 7 finds 7, so the new mask lands on row 2.
    const auto after = m_items.upper_bound(id);
    const int row = static_cast<int>(std::distance(m_items.begin(), after));
    // Qt requires this call before the map changes, with the row the entry will really have;
    // otherwise views and persistent indexes go out of step.
    beginInsertRows(QModelIndex(), row, row);
    m_items.emplace_hint(after, id, std::move(item));
    endInsertRows();
    emit itemAdded();
}

void MaskItemListModel::removeByMaskId(int maskId)
{
    const int row = rowOf(maskId);
    if (row < 0) {
        qDebug() << "MaskItemListModel::removeByMaskId maskId" << maskId << "is not exist return";
        return;
    }
    // The row has to be worked out and announced while the mask is still in the map.
    beginRemoveRows(QModelIndex(), row, row);
    m_items.erase(maskId);
    endRemoveRows();
}

void MaskItemListModel::emitRowChanged(int maskId, const QVector<int>& roles)
{
    const int row = rowOf(maskId);
    if (row < 0)
        return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

void MaskItemListModel::updateMaskRect(int maskId, const MaskIndicator& indicator)
{
    const auto it = m_items.find(maskId);
    if (it == m_items.end())
        return;
    it->second->setMaskIndicator(indicator);
    // The new key may lie before the first or after the last one, so both times are announced
    // without checking which moved.
    emitRowChanged(maskId, {StartTimeRole, EndTimeRole});
}

void MaskItemListModel::UpdateFixedMaskItem(int maskId, const QRectF& rect)
{
    CLOG_DEBUG(kMaskItemListModelTag, "FIXED ITEM - MaskItemListModel::UpdateFixedMaskItem maskID : {}", maskId);
    const auto it = m_items.find(maskId);
    // The rectangle is not one of the model's roles, so no row change is announced here.
    if (it != m_items.end())
        it->second->UpdateFixedMaskIndicator(rect);
}

void MaskItemListModel::updateCropImage(int maskId, const QImage& picture, int x, int y, int width, int height)
{
    const auto it = m_items.find(maskId);
    if (it == m_items.end())
        return;
    it->second->originImage = picture;
    // The crop gets pixels of its own, while originImage shares its data with the picture passed
    // in until one of them is written to.
    it->second->cropImage = picture.copy(QRect(x, y, width, height));
    emitRowChanged(maskId, {CropImageRole});
}

bool MaskItemListModel::needsCropImageUpdate(int maskId, qint64 timeMsec) const
{
    const MaskItem* item = maskItem(maskId);
    if (!item)
        return false;
    // A fixed mask, or one without keys, takes a new crop at any time. Otherwise the time must not
    // be past the first key: with a first key at 2000, 2000 gives true and 2001 false.
    return item->maskType == MaskItem::Fixed || item->isEmpty() || timeMsec <= item->keys().firstKey();
}

QList<MaskItem> MaskItemListModel::maskItems() const
{
    QList<MaskItem> copies;
    copies.reserve(static_cast<int>(m_items.size()));
    for (const auto& entry : m_items)
        copies.append(*entry.second);
    return copies;
}

QPair<int, QRectF> MaskItemListModel::maskRectAt(int maskId, qint64 timeMsec) const
{
    const MaskItem* item = maskItem(maskId);
    // Id 0 marks an unknown mask; a known mask that shows nothing at this time keeps its id and
    // comes with a null rectangle.
    if (!item)
        return {0, QRectF()};
    QRectF rect;
    if (!item->rectAt(timeMsec, &rect))
        rect = QRectF();
    return {maskId, rect};
}

// The scan runs on after a match, so with several selected masks the one with the highest id is
// returned.
const MaskItem* MaskItemListModel::lastSelected() const
{
    const MaskItem* found = nullptr;
    for (const auto& entry : m_items)
        if (entry.second->selected)
            found = entry.second.get();
    return found;
}

QRectF MaskItemListModel::rectsAt(qint64 timeMsec) const
{
    const MaskItem* item = lastSelected();
    if (!item || item->isEmpty())
        return {};
    // Outside the keys the nearest end's rectangle is held without limit, unlike in rectAt. With
    // keys from 5000 to 8000, a time of 20000 still gives the rectangle of 8000.
    if (timeMsec < item->keys().firstKey())
        return item->keys().first().rect();
    if (timeMsec > item->keys().lastKey())
        return item->keys().last().rect();
    QRectF rect;
    item->rectAt(timeMsec, &rect);
    return rect;
}

QPair<int, QRectF> MaskItemListModel::selectedMaskRect(qint64 timeMsec) const
{
    const MaskItem* item = lastSelected();
    if (!item)
        return {-1, QRectF()};
    QRectF rect;
    if (!item->rectAt(timeMsec, &rect))
        rect = QRectF();
    return {item->maskId, rect};
}

int MaskItemListModel::selectedMaskType() const
{
    for (const auto& entry : m_items)
        if (entry.second->selected)
            return entry.second->maskType;
    return -1;
}

QList<QRectF> MaskItemListModel::trackedRects(qint64 timeMsec, bool useTemp, bool skipSelected) const
{
    QList<QRectF> rects;
    for (const auto& entry : m_items) {
        const MaskItem& item = *entry.second;
        if (!item.visible)
            continue;
        const MaskItem* source = &item;
        // skipSelected wins over useTemp: the selected mask is left out before the temporary one
        // can stand in for it.
        if (item.selected) {
            if (skipSelected)
                continue;
            if (useTemp)
                source = &m_tempMaskItem;
        }
        QRectF rect;
        if (source->rectAt(timeMsec, &rect))
            rects.append(rect);
    }
    return rects;
}

QVariantMap MaskItemListModel::maskRectMap(qint64 timeMsec, bool useTemp) const
{
    QVariantMap map;
    for (const auto& entry : m_items) {
        const MaskItem& item = *entry.second;
        const MaskItem& source = item.selected && useTemp ? m_tempMaskItem : item;
        QRectF rect;
        if (source.rectAt(timeMsec, &rect))
            map.insert(QString::number(item.maskId), rect);
    }
    return map;
}

void MaskItemListModel::initTempMaskIndicatorList()
{
    const MaskItem* item = lastSelected();
    if (!item)
        return;
    CLOG_DEBUG(kMaskItemListModelTag, "MaskItemListModel::initTempMaskIndicatorList maskId : {}", item->maskId);
    // A fresh mask replaces the old one, so keys from an earlier tracking run cannot mix with the
    // new ones.
    m_tempMaskItem = MaskItem(item->maskId, item->maskType);
}

void MaskItemListModel::addTempMaskIndicator(const MaskIndicator& indicator)
{
    m_tempMaskItem.setMaskIndicator(indicator);
}

void MaskItemListModel::applyTempMaskRects(int maskId)
{
    const auto it = m_items.find(maskId);
    if (it != m_items.end() && !m_tempMaskItem.isEmpty()) {
        it->second->mergeIndicators(m_tempMaskItem.keys());
        emitRowChanged(maskId, {StartTimeRole, EndTimeRole});
    }
    // The reset happens also when the mask is gone or nothing was collected, so leftover keys
    // cannot be merged into another mask later.
    m_tempMaskItem.reset();
}

void MaskItemListModel::clear()
{
    // With no rows the last row would be -1, a range beginRemoveRows does not accept.
    if (m_items.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_items.size()) - 1);
    m_items.clear();
    endRemoveRows();
}

void MaskItemListModel::setAllSelected(int selectedRow)
{
    int row = 0;
    for (auto& entry : m_items)
        entry.second->selected = row++ == selectedRow;
    // One signal covers the rows from first to last, and index(0) exists only when the map is not
    // empty.
    if (!m_items.empty())
        emit dataChanged(index(0), index(static_cast<int>(m_items.size()) - 1), {SelectedRole});
}

void MaskItemListModel::setSelectedTrueByIndex(int row)
{
    setAllSelected(row);
}

void MaskItemListModel::setSelectedFalseAll()
{
    setAllSelected(-1);
}

} // namespace Corvane::Media
