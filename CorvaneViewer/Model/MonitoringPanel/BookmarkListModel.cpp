/*
 * Keeps the bookmarks in display order in m_items, with m_byId mapping each id to the same object
 * for lookup. Adding, replacing and removing change both together, so an id is listed at most
 * once. New items enter through add, which takes them over. The update methods write to an item
 * and then send dataChanged themselves, because the list does not listen to the items' own
 * signals.
 */
#include "BookmarkListModel.h"

#include "BookmarkItemModel.h"
#include "PanelLog.h"

#include <Image/BoundedImageDecode.h>

#include <QImage>
#include <QVector>

BookmarkListModel::BookmarkListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    PANEL_QDEBUG << "BookmarkListModel::BookmarkListModel()";
}

BookmarkListModel::~BookmarkListModel()
{
    PANEL_QDEBUG << "BookmarkListModel::~BookmarkListModel()";
    // The map points to the same objects, so only m_items is used to delete them.
    m_byId.clear();
    qDeleteAll(m_items);
}

int BookmarkListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant BookmarkListModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const BookmarkItemModel* item = m_items.at(index.row());
    switch (role) {
    case BookmarkIdRole:
        return item->bookmarkId();
    case BookmarkNameRole:
        return item->bookmarkName();
    case SourceIdRole:
        return item->sourceId();
    case CameraNameRole:
        return item->cameraName();
    case DescriptionRole:
        return item->description();
    case DisplayTimeRole:
        return item->displayTime();
    case UtcStartTimeRole:
        return item->utcStartTime();
    case UtcEndTimeRole:
        return item->utcEndTime();
    case ImageRole:
        return item->image();
    case ImageWidthRole:
        return item->imageWidth();
    case ImageHeightRole:
        return item->imageHeight();
    default:
        return {};
    }
}

QHash<int, QByteArray> BookmarkListModel::roleNames() const
{
    return {{BookmarkIdRole, "bookmarkId"},     {BookmarkNameRole, "bookmarkName"},
            {SourceIdRole, "sourceId"},         {CameraNameRole, "cameraName"},
            {DescriptionRole, "description"},   {DisplayTimeRole, "displayTime"},
            {UtcStartTimeRole, "utcStartTime"}, {UtcEndTimeRole, "utcEndTime"},
            {ImageRole, "image"},               {ImageWidthRole, "imageWidth"},
            {ImageHeightRole, "imageHeight"}};
}

// An id already listed is replaced where it stands and row is ignored; otherwise row must lie
// between 0 and the current size.
void BookmarkListModel::add(int row, BookmarkItemModel* model)
{
    if (!model)
        return;
    // A QObject parent would delete the item as well, so it is detached before the list owns it.
    model->setParent(nullptr);
    const QString id = model->bookmarkId();
    BookmarkItemModel* listed = m_byId.value(id, nullptr);
    // Adding the listed object again has to stop here, because the replacement below would delete
    // it.
    if (listed == model)
        return;
    if (listed) {
        const int at = rowOf(listed);
        // A replacement that brings no picture inherits the old one with its size, so the
        // thumbnail is not lost.
        if (model->image().isNull() && !listed->image().isNull()) {
            model->setImage(listed->image());
            model->setImageWidth(listed->imageWidth());
            model->setImageHeight(listed->imageHeight());
        }
        // The row and the map entry move to the new item before the old one is deleted, and the
        // signal comes last, so a view reading the row then gets the new item. The number of rows
        // is unchanged, so countChanged is not sent.
        m_items[at] = model;
        m_byId.insert(id, model);
        delete listed;
        const QModelIndex changed = index(at);
        emit dataChanged(changed, changed);
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(row, model);
    m_byId.insert(id, model);
    endInsertRows();
    emit countChanged();
}

void BookmarkListModel::insertFirst(BookmarkItemModel* model)
{
    add(0, model);
}

void BookmarkListModel::append(BookmarkItemModel* model)
{
    // With four items this passes row 4, one past the last.
    add(m_items.size(), model);
}

void BookmarkListModel::remove(const QString& bookmarkId)
{
    BookmarkItemModel* listed = m_byId.value(bookmarkId, nullptr);
    if (!listed)
        return;
    removeAt(rowOf(listed));
}

void BookmarkListModel::removeAt(int position)
{
    if (position < 0 || position >= m_items.size())
        return;
    beginRemoveRows(QModelIndex(), position, position);
    BookmarkItemModel* item = m_items.takeAt(position);
    // The entry is looked up by the item's current id, so this must happen before the delete.
    m_byId.remove(item->bookmarkId());
    endRemoveRows();
    delete item;
    emit countChanged();
}

void BookmarkListModel::removeAll()
{
    // A reset makes views drop all their indexes at once. countChanged follows even if the list
    // was already empty.
    beginResetModel();
    m_byId.clear();
    qDeleteAll(m_items);
    m_items.clear();
    endResetModel();
    emit countChanged();
}

bool BookmarkListModel::contains(const QString& bookmarkId) const
{
    return m_byId.contains(bookmarkId);
}

BookmarkItemModel* BookmarkListModel::getItem(const QString& bookmarkId) const
{
    // Null for an unknown id. The list still owns the item, so the pointer is valid only until
    // that bookmark is removed or replaced.
    return m_byId.value(bookmarkId, nullptr);
}

void BookmarkListModel::updateName(const QString& bookmarkId, const QString& bookmarkName)
{
    BookmarkItemModel* item = getItem(bookmarkId);
    if (!item)
        return;
    const QModelIndex changed = index(rowOf(item));
    if (item->bookmarkName() != bookmarkName) {
        item->setBookmarkName(bookmarkName);
        emit dataChanged(changed, changed, {BookmarkNameRole});
    } else {
        // Sent without a role list, which Qt takes as all roles, so views read the row again even
        // though the name is the same.
        emit dataChanged(changed, changed);
    }
}

void BookmarkListModel::updateImage(const QString& bookmarkId, const std::vector<unsigned char>& image)
{
    BookmarkItemModel* item = getItem(bookmarkId);
    if (!item)
        return;
    // Device bytes: the header is read first and absurd sizes are refused.
    const QImage picture =
        Corvane::DecodeBoundedImage(image, Corvane::kMaxPictureSide, Corvane::kMaxPictureSide, "JPEG");
    // Size and picture are written together to keep them in step; a null picture would replace the
    // old one and set both sides to 0.
    item->setImage(picture);
    item->setImageWidth(picture.width());
    item->setImageHeight(picture.height());
    const QModelIndex changed = index(rowOf(item));
    emit dataChanged(changed, changed, {ImageRole, ImageWidthRole, ImageHeightRole});
}

void BookmarkListModel::updateCameraName(const QString& sourceId, const QString& cameraName)
{
    for (int row = 0; row < m_items.size(); ++row) {
        BookmarkItemModel* item = m_items.at(row);
        // Several bookmarks can belong to one camera, so the loop runs to the end: if rows 0 and 2
        // match, each gets its own dataChanged.
        if (item->sourceId() != sourceId)
            continue;
        item->setCameraName(cameraName);
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed, {CameraNameRole});
    }
}
