#pragma once

#include <QAbstractProxyModel>
#include <QModelIndex>
#include <QPointer>
#include <QVariant>
#include <QVector>

#include <limits>

class BestShotListModel;

// The tiles of a BestShotListModel that lie in one band of the tile page's
// content (the part shown and a margin above and below it): the page makes
// a tile item only for these, so that a list of thousands keeps a few dozen
// items, and scrolling or a new page makes and drops only the tiles that
// enter or leave the band.
//
// Rows are the list's visible items whose laid-out row crosses the band,
// in list order, plus items added since the last layout that are visible
// and whose own place crosses it (they have none yet: the list's default).
// Each row answers with its list item's data (the "sequence" role stays the
// list's index) and writes through to it. The band moves with setArea; the
// rows follow the list's layout (its data changes of place or visibility),
// announced as the rows that really enter or leave. A new order of the list
// (its sort) or a reset makes the rows anew.
//
// Until setArea is called the band is the whole content. GUI thread only.
class BestShotWindowModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit BestShotWindowModel(QObject* parent = nullptr);
    ~BestShotWindowModel() override;

    // Not owned; it must outlive this model or be unset first.
    void setList(BestShotListModel* list);
    BestShotListModel* list() const;

    // The band in content pixels, top and bottom included.
    Q_INVOKABLE void setArea(qreal top, qreal bottom);
    qreal areaTop() const { return m_top; }
    qreal areaBottom() const { return m_bottom; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

    // The list indexes of the rows, in order.
    const QVector<int>& listRows() const { return m_rows; }

private:
    void setSourceModel(QAbstractItemModel* sourceModel) override;
    // The list indexes in the band, in order.
    QVector<int> wantedRows() const;
    // Moves the rows to wantedRows(), announcing each run that leaves or
    // enters.
    void follow();
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void beginRenew();
    void endRenew();

    QPointer<BestShotListModel> m_list;
    QVector<int> m_rows; // ascending list indexes
    qreal m_top = 0;
    qreal m_bottom = std::numeric_limits<qreal>::max();
    bool m_renewing = false;
};
