#pragma once

#include "GridGeometry.h"
#include "GridLinkedPlayback.h"

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace Corvane::Media {

class MediaLayoutViewModel;

// The C++ side of one viewing grid: QML binds the grid's view state in and
// asks for geometry, overlap resolution, focus moves and linked playback.
// View items are the grid's QML tiles; linked playback reads their
// "player" and "itemModel" properties.
class ViewingGridHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double gridX MEMBER m_gridX NOTIFY viewChanged)
    Q_PROPERTY(double gridY MEMBER m_gridY NOTIFY viewChanged)
    Q_PROPERTY(double gridScale MEMBER m_gridScale NOTIFY viewChanged)
    Q_PROPERTY(int cellRatioW MEMBER m_cellRatioW NOTIFY viewChanged)
    Q_PROPERTY(int cellRatioH MEMBER m_cellRatioH NOTIFY viewChanged)
    Q_PROPERTY(bool linkedMode MEMBER m_linkedMode NOTIFY linkedModeChanged)
    Q_PROPERTY(bool mediaFileOnly MEMBER m_mediaFileOnly NOTIFY mediaFileOnlyChanged)

public:
    using QObject::QObject;

    // --- geometry -----------------------------------------------------------
    Q_INVOKABLE QVariantMap fit(const QRectF& viewArea, double padding, const QRect& box) const;
    Q_INVOKABLE QRect itemsExtent(const QVariantList& cells) const;
    Q_INVOKABLE QPoint cellAt(double x, double y) const;
    Q_INVOKABLE QRectF itemPixelRect(const QRect& cells) const;
    Q_INVOKABLE QVariantMap wheelZoom(double x, double y, int angleY, bool hasPixelDelta, double minCellSize,
                                      double maxCellSize) const;
    Q_INVOKABLE QRect moveTargetCells(const QRectF& pixelRect, const QRect& current) const;
    Q_INVOKABLE int resizeZone(double width, double height, double x, double y) const;
    Q_INVOKABLE QRect resizeTarget(const QRectF& pixelRect) const;
    Q_INVOKABLE bool acceptResize(const QRectF& pixelRect, double minCellSize) const;
    // What each video tile's player is told after the view changed
    // (GridMediaCheck): tiles are {cells, camera, zoomAreas} maps in tile
    // order, gridScale the scale the view is going to; the answer holds one
    // {skip, width, height, autoHighProfile, checkDualStream} map per tile.
    Q_INVOKABLE QVariantList mediaCheckPlan(const QVariantList& tiles, double gridScale, int maxAutoHighProfileCount,
                                            int singleViewIndex) const;

    // --- drops --------------------------------------------------------------
    // Whether the grid takes a drag: one whose source is a drop list of a
    // tree (DragItemListModel) or one carrying file URLs. Others are
    // refused as they enter, so no cell is highlighted for them.
    Q_INVOKABLE bool acceptsDrag(QObject* source, const QVariantList& urls) const;

    // --- overlaps and focus -------------------------------------------------
    // models: the grid's item models in item order; moves: item id -> new
    // cells (QRect); movingIds: items still being dragged. Returns the ids
    // of the items whose cells changed.
    Q_INVOKABLE QStringList resolveOverlaps(Corvane::Media::MediaLayoutViewModel* layout,
                                            const QVariantList& models, const QVariantMap& moves,
                                            const QStringList& movingIds) const;
    Q_INVOKABLE int nextFocus(const QVariantList& cells, int current, int pan, int tilt) const;

    // --- linked playback ----------------------------------------------------
    Q_INVOKABLE QObject* linkedModeTargetItem(const QVariantList& viewItems, QObject* focused,
                                              const QString& deviceId) const;
    Q_INVOKABLE void mediaSeek(const QVariantList& viewItems, QObject* focused, QObject* target, qint64 position,
                               int trackId);
    Q_INVOKABLE void mediaSetSpeed(const QVariantList& viewItems, QObject* focused, QObject* target, float speed);
    Q_INVOKABLE void mediaPause(const QVariantList& viewItems, QObject* focused, QObject* target);
    Q_INVOKABLE void mediaPlay(const QVariantList& viewItems, QObject* focused, QObject* target);
    Q_INVOKABLE void mediaStep(const QVariantList& viewItems, QObject* focused, QObject* target, bool isForward);
    // `settled`: view items just opened at syncTime (sent nothing more).
    Q_INVOKABLE void linkAllVideoChannels(const QVariantList& viewItems, QObject* focused, QObject* target,
                                          qint64 syncTime, bool pauseOnly, const QVariantList& settled = {});
    Q_INVOKABLE void linkAllMediaFiles(const QVariantList& viewItems, QObject* focused);
    Q_INVOKABLE void linkOpenedFile(const QVariantList& viewItems, QObject* focused, QObject* file);
    Q_INVOKABLE void reuseCamera(const QVariantList& viewItems, QObject* focused, QObject* camera, bool playback,
                                 qint64 startTime, int trackId, bool linkToNewItem, bool posPlayback);
    // {playback, position, speed, paused, trackId} of a camera added now.
    Q_INVOKABLE QVariantMap startStateForNewCamera(const QVariantList& viewItems, QObject* focused,
                                                   const QString& deviceId) const;

signals:
    void viewChanged();
    void linkedModeChanged();
    void mediaFileOnlyChanged();

private:
    GridView view() const;
    template <typename F>
    void withLinked(const QVariantList& viewItems, QObject* focused, QObject* target, F&& action) const;

    double m_gridX = 0;
    double m_gridY = 0;
    double m_gridScale = 1;
    int m_cellRatioW = 160;
    int m_cellRatioH = 90;
    bool m_linkedMode = true;
    bool m_mediaFileOnly = false;
};

} // namespace Corvane::Media
