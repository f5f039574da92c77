#pragma once

#include "Masking/MaskIndicator.h"
#include "Masking/MaskItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QVariantMap>
#include <QVector>

#include <map>
#include <memory>

namespace Corvane::Media {

// The masks of one player: the masking screen's list (rows in ascending
// mask id, which is drawing order) and the store the player reads and writes
// while masks are drawn, moved, tracked and edited. A temporary mask outside
// the rows collects the selected mask's rectangles while tracking runs; they
// are merged into that mask when tracking stops. GUI thread only; the masked
// export works on the deep copies of `maskItems`.
class MaskItemListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        MaskIdRole = Qt::UserRole,
        MaskTypeRole,
        SelectedRole,
        VisibleRole,
        CropImageRole,
        StartTimeRole,
        EndTimeRole,
        MaskNameRole,
    };

    explicit MaskItemListModel(QObject* parent = nullptr);
    ~MaskItemListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the mask over; the row announced is the one it lands on.
    void addMask(std::unique_ptr<MaskItem> item);
    void removeByMaskId(int maskId);
    void updateMaskRect(int maskId, const MaskIndicator& indicator);
    void UpdateFixedMaskItem(int maskId, const QRectF& rect);
    void updateCropImage(int maskId, const QImage& picture, int x, int y, int width, int height);
    bool needsCropImageUpdate(int maskId, qint64 timeMsec) const;
    QList<MaskItem> maskItems() const;
    QPair<int, QRectF> maskRectAt(int maskId, qint64 timeMsec) const;
    QRectF rectsAt(qint64 timeMsec) const;
    QPair<int, QRectF> selectedMaskRect(qint64 timeMsec) const;
    int selectedMaskType() const;
    QList<QRectF> trackedRects(qint64 timeMsec, bool useTemp, bool skipSelected) const;
    QVariantMap maskRectMap(qint64 timeMsec, bool useTemp) const;
    void initTempMaskIndicatorList();
    void addTempMaskIndicator(const MaskIndicator& indicator);
    void applyTempMaskRects(int maskId);

    const MaskItem* maskItem(int maskId) const;
    const MaskItem& tempMaskItem() const { return m_tempMaskItem; }

public slots:
    void clear();
    void setSelectedTrueByIndex(int row);
    void setSelectedFalseAll();

signals:
    void itemAdded();

private:
    MaskItem* itemAtRow(int row) const;
    int rowOf(int maskId) const;
    void emitRowChanged(int maskId, const QVector<int>& roles);
    const MaskItem* lastSelected() const;
    void setAllSelected(int selectedRow);

    std::map<int, std::unique_ptr<MaskItem>> m_items;
    MaskItem m_tempMaskItem{-1, MaskItem::Manual};
};

} // namespace Corvane::Media
