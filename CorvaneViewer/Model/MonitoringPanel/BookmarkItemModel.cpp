/*
 * Fills a bookmark from its constructor and lets each value be replaced later. Setters store
 * before they emit, so a slot that reads the getter sees the new value. They do not compare, so a
 * slot must not write the same property back unconditionally, or it would trigger itself again.
 */
#include "BookmarkItemModel.h"

#include "PanelLog.h"

// Six strings stand in a row here, and the compiler cannot tell if two are swapped; note that
// displayTime comes before description, while the fields are declared the other way round.
BookmarkItemModel::BookmarkItemModel(const QString& bookmarkId, const QString& bookmarkName, const QString& sourceId,
                                     const QString& cameraName, const QString& displayTime,
                                     const QString& description, qlonglong utcStartTime, qlonglong utcEndTime)
    : QObject(nullptr)
    , m_bookmarkId(bookmarkId)
    , m_bookmarkName(bookmarkName)
    , m_sourceId(sourceId)
    , m_cameraName(cameraName)
    , m_description(description)
    , m_displayTime(displayTime)
    , m_utcStartTime(utcStartTime)
    , m_utcEndTime(utcEndTime)
{
}

BookmarkItemModel::~BookmarkItemModel()
{
    PANEL_QDEBUG << "~BookmarkItemModel()";
}

void BookmarkItemModel::setBookmarkId(const QString& bookmarkId)
{
    m_bookmarkId = bookmarkId;
    emit bookmarkIdChanged(m_bookmarkId);
}

void BookmarkItemModel::setBookmarkName(const QString& bookmarkName)
{
    m_bookmarkName = bookmarkName;
    emit bookmarkNameChanged(m_bookmarkName);
}

void BookmarkItemModel::setSourceId(const QString& sourceId)
{
    m_sourceId = sourceId;
    emit sourceIdChanged(m_sourceId);
}

void BookmarkItemModel::setCameraName(const QString& cameraName)
{
    m_cameraName = cameraName;
    emit cameraNameChanged(m_cameraName);
}

void BookmarkItemModel::setDescription(const QString& description)
{
    m_description = description;
    emit descriptionChanged(m_description);
}

void BookmarkItemModel::setDisplayTime(const QString& displayTime)
{
    m_displayTime = displayTime;
    emit displayTimeChanged(m_displayTime);
}

void BookmarkItemModel::setUtcStartTime(qlonglong utcStartTime)
{
    m_utcStartTime = utcStartTime;
    emit utcStartTimeChanged(m_utcStartTime);
}

void BookmarkItemModel::setUtcEndTime(qlonglong utcEndTime)
{
    m_utcEndTime = utcEndTime;
    emit utcEndTimeChanged(m_utcEndTime);
}

// Leaves the stored width and height alone. A caller that changes the picture sets all three, as
// BookmarkListModel::updateImage does.
void BookmarkItemModel::setImage(const QImage& image)
{
    m_image = image;
    emit imageChanged();
}

void BookmarkItemModel::setImageWidth(int imageWidth)
{
    m_imageWidth = imageWidth;
    emit imageWidthChanged();
}

void BookmarkItemModel::setImageHeight(int imageHeight)
{
    m_imageHeight = imageHeight;
    emit imageHeightChanged();
}
