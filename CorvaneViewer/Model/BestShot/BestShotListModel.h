#pragma once

#include <Records/MetaFilter.h>

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QVariant>

#include <string>

class BestShotItemModel;

// The tiles of the best-shot view, in display order: newest first once laid
// out. It lays the tiles out in justified rows of one height, applies the
// attribute filter to every item and follows bookmark changes.
//
// The list deletes its items only in clearAll (its destructor leaves them to
// their creator). GUI thread only.
class BestShotListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ImageRole = Qt::UserRole, // 256
        BestShotWidthRole,
        BestShotHeightRole,
        PointXRole,
        PointYRole,
        SequenceRole,
        VisibleRole, // 262
        FlagCheckedRole,
        AttributeTypeRole,
        CameraNameRole,
        DisplayTimeRole,
        DeviceIdRole,
        ChannelIdRole,
        DeviceTimeRole,
        PersonGenderRole, // 270
        PersonClothingTopColorRole,
        PersonClothingBottomColorRole,
        PersonBagRole,
        FaceGenderRole,
        FaceAgeRole,
        FaceGlassesRole,
        FaceMaskRole,
        VehicleTypeRole,
        VehicleColorRole,
        OcrNumberRole, // 280
        MetaAttrRole,
        BookmarkIdRole,
        EventLogIdRole, // 283
    };

    explicit BestShotListModel(QObject* parent = nullptr);
    ~BestShotListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }
    // Roles "visible" and "flagChecked" only; every other role answers false.
    Q_INVOKABLE bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void appendItem(BestShotItemModel* item);
    void applyFilter(const Corvane::Device::MetaFilter& filter);
    // Removes and deletes every item.
    void clearAll();
    int visibleCount() const;
    // Sorts newest first and places the visible tiles in justified rows of
    // height tileHeight across viewWidth; the caller follows with
    // updatePositionRoles(0).
    void layoutItems(int viewWidth, int tileHeight);
    void updatePositionRoles(int firstRow);
    void setAllVisible(bool visible);
    // The first item of that bookmark loses it.
    void removeBookmark(const std::string& bookmarkId);
    // The first item of that event log id gets the bookmark.
    void setBookmark(const std::string& eventLogId, const std::string& bookmarkId);

    const QList<BestShotItemModel*>& items() const { return m_items; }
    const QList<int>& rowWidths() const { return m_rowWidths; }
    const QList<int>& rowCounts() const { return m_rowCounts; }
    // Of the last layoutItems: the list index of each row's first tile, one
    // entry per row and a last one past the laid-out items (row r holds the
    // visible items of [rowStarts[r], rowStarts[r + 1])); the rows' pitch;
    // how many items the list held then (later ones have no place yet).
    const QList<int>& rowStarts() const { return m_rowStarts; }
    int rowPitch() const { return m_rowPitch; }
    int laidOutCount() const { return m_laidOutCount; }

public slots:
    void itemChanged(BestShotItemModel* item);

private:
    void sortNewestFirst();

    QList<int> m_rowWidths;
    QList<int> m_rowCounts;
    QList<int> m_rowStarts;
    int m_rowPitch = 0;
    int m_laidOutCount = 0;
    QHash<int, QByteArray> m_roleNames;
    QList<BestShotItemModel*> m_items;
};
