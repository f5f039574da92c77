#include "ViewingGridHelper.h"

#include "DragItemListModel.h"
#include "GridFocusNavigator.h"
#include "GridMediaCheck.h"
#include "GridOverlapResolver.h"
#include "MediaLayoutItemViewModel.h"
#include "MediaLayoutViewModel.h"
#include "PlayerLinkedItem.h"
#include "Player/CorvaneMediaPlayer.h"

#include <QJSValue>
#include <QPointer>
#include <QUrl>
#include <QVector>

#include <algorithm>
#include <memory>
#include <vector>

namespace Corvane::Media {

namespace {

// The grid's item models as the overlap resolver sees them; the layout's
// own search finds free positions, reading the same models.
class ModelGridCells : public IGridCells
{
public:
    ModelGridCells(MediaLayoutViewModel* layout, QList<MediaLayoutItemViewModel*> models, QStringList moving)
        : m_layout(layout)
        , m_models(std::move(models))
        , m_moving(std::move(moving))
    {
    }
    int count() const override { return m_models.size(); }
    QString id(int i) const override { return m_models[i]->itemId(); }
    QRect cells(int i) const override
    {
        const auto* m = m_models[i];
        return QRect(m->column(), m->row(), m->columnCount(), m->rowCount());
    }
    bool isMoving(int i) const override { return m_moving.contains(m_models[i]->itemId()); }
    bool isInvalid(int i) const override { return m_models[i]->invalid(); }
    bool isBackground(int i) const override
    {
        return m_models[i]->itemType() == MediaLayoutItemViewModel::Image && m_models[i]->imageBackground();
    }
    void setCells(int i, const QRect& r) override
    {
        auto* m = m_models[i];
        m->setColumn(r.x());
        m->setRow(r.y());
        m->setColumnCount(r.width());
        m->setRowCount(r.height());
    }
    void setInvalid(int i, bool invalid) override { m_models[i]->setInvalid(invalid); }
    QRect findNewPosition(int w, int h) override
    {
        return m_layout ? m_layout->getNewItemPosition(w, h) : QRect(0, 0, w, h);
    }

private:
    MediaLayoutViewModel* m_layout;
    QList<MediaLayoutItemViewModel*> m_models;
    QStringList m_moving;
};

// Adapters for one command; they live only while it runs.
struct LinkedItems
{
    std::vector<std::unique_ptr<PlayerLinkedItem>> owned;
    QVector<ILinkedPlaybackItem*> items;
    PlayerLinkedItem* find(QObject* viewItem) const
    {
        for (const auto& item : owned)
            if (viewItem && item->viewItem == viewItem)
                return item.get();
        return nullptr;
    }
};

// A cell rectangle as QML hands it over: a rect value, or the same wrapped
// in a JavaScript value or a map of x, y, width and height.
QRect toCells(QVariant v)
{
    if (v.userType() == qMetaTypeId<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    if (v.type() == QVariant::Map) {
        const QVariantMap m = v.toMap();
        return QRect(m.value(QStringLiteral("x")).toInt(), m.value(QStringLiteral("y")).toInt(),
                     m.value(QStringLiteral("width")).toInt(), m.value(QStringLiteral("height")).toInt());
    }
    return v.toRectF().toRect();
}

LinkedItems makeLinkedItems(const QVariantList& viewItems)
{
    LinkedItems out;
    for (const QVariant& v : viewItems) {
        QObject* viewItem = v.value<QObject*>();
        if (!viewItem)
            continue;
        auto* player = qobject_cast<CorvaneMediaPlayer*>(viewItem->property("player").value<QObject*>());
        auto* model = qobject_cast<MediaLayoutItemViewModel*>(viewItem->property("itemModel").value<QObject*>());
        if (!player || !model)
            continue;
        auto item = std::make_unique<PlayerLinkedItem>(player, model);
        item->viewItem = viewItem;
        if (!item->isCamera() && !item->isLocalFile())
            continue;
        out.items << item.get();
        out.owned.push_back(std::move(item));
    }
    return out;
}

} // namespace

GridView ViewingGridHelper::view() const
{
    GridView v;
    v.gridX = m_gridX;
    v.gridY = m_gridY;
    v.gridScale = m_gridScale;
    v.cellRatioW = m_cellRatioW;
    v.cellRatioH = m_cellRatioH;
    return v;
}

bool ViewingGridHelper::acceptsDrag(QObject* source, const QVariantList& urls) const
{
    if (qobject_cast<DragItemListModel*>(source))
        return true;
    return std::any_of(urls.cbegin(), urls.cend(), [](const QVariant& url) { return url.toUrl().isLocalFile(); });
}

QVariantList ViewingGridHelper::mediaCheckPlan(const QVariantList& tiles, double gridScale,
                                               int maxAutoHighProfileCount, int singleViewIndex) const
{
    QVector<GridMediaCheck::Tile> input;
    input.reserve(tiles.size());
    for (const QVariant& v : tiles) {
        const QVariantMap m = v.toMap();
        GridMediaCheck::Tile tile;
        tile.cells = m.value(QStringLiteral("cells")).toRectF().toRect();
        tile.camera = m.value(QStringLiteral("camera")).toBool();
        tile.hasZoomAreas = m.value(QStringLiteral("zoomAreas")).toInt() > 0;
        input << tile;
    }
    QVariantList out;
    for (const GridMediaCheck::Order& order :
         GridMediaCheck::plan(input, gridScale, m_cellRatioW, m_cellRatioH, maxAutoHighProfileCount, singleViewIndex))
        out << QVariantMap{{QStringLiteral("skip"), order.skip},
                           {QStringLiteral("width"), order.outputSize.width()},
                           {QStringLiteral("height"), order.outputSize.height()},
                           {QStringLiteral("autoHighProfile"), order.autoHighProfile},
                           {QStringLiteral("checkDualStream"), order.checkDualStream}};
    return out;
}

QVariantMap ViewingGridHelper::fit(const QRectF& viewArea, double padding, const QRect& box) const
{
    const GridView v = GridGeometry::fitBox(viewArea, padding, box, m_cellRatioW, m_cellRatioH);
    return QVariantMap{{QStringLiteral("gridX"), v.gridX},
                       {QStringLiteral("gridY"), v.gridY},
                       {QStringLiteral("gridScale"), v.gridScale}};
}

QRect ViewingGridHelper::itemsExtent(const QVariantList& cells) const
{
    QVector<QRect> rects;
    for (const QVariant& v : cells)
        rects << toCells(v);
    return GridGeometry::itemsExtent(rects);
}

QPoint ViewingGridHelper::cellAt(double x, double y) const
{
    return GridGeometry::cellAt(view(), QPointF(x, y));
}

QRectF ViewingGridHelper::itemPixelRect(const QRect& cells) const
{
    return GridGeometry::itemPixelRect(view(), cells);
}

QVariantMap ViewingGridHelper::wheelZoom(double x, double y, int angleY, bool hasPixelDelta, double minCellSize,
                                         double maxCellSize) const
{
    const auto z = GridGeometry::wheelZoom(view(), QPointF(x, y), angleY, hasPixelDelta, minCellSize, maxCellSize);
    return QVariantMap{{QStringLiteral("accepted"), z.accepted},
                       {QStringLiteral("gridX"), z.gridX},
                       {QStringLiteral("gridY"), z.gridY},
                       {QStringLiteral("gridScale"), z.gridScale},
                       {QStringLiteral("animate"), z.animate}};
}

QRect ViewingGridHelper::moveTargetCells(const QRectF& pixelRect, const QRect& current) const
{
    return GridGeometry::moveTargetCells(view(), pixelRect, current);
}

int ViewingGridHelper::resizeZone(double width, double height, double x, double y) const
{
    return GridGeometry::resizeZone(QSizeF(width, height), QPointF(x, y));
}

QRect ViewingGridHelper::resizeTarget(const QRectF& pixelRect) const
{
    return GridGeometry::resizeTarget(view(), pixelRect);
}

bool ViewingGridHelper::acceptResize(const QRectF& pixelRect, double minCellSize) const
{
    return GridGeometry::acceptResize(view(), pixelRect, minCellSize);
}

QStringList ViewingGridHelper::resolveOverlaps(MediaLayoutViewModel* layout, const QVariantList& models,
                                               const QVariantMap& moves, const QStringList& movingIds) const
{
    QList<MediaLayoutItemViewModel*> list;
    for (const QVariant& v : models)
        if (auto* m = qobject_cast<MediaLayoutItemViewModel*>(v.value<QObject*>()))
            list << m;
    QHash<QString, QRect> targets;
    for (auto it = moves.constBegin(); it != moves.constEnd(); ++it)
        targets.insert(it.key(), toCells(it.value()));
    ModelGridCells cells(layout, list, movingIds);
    return GridOverlapResolver::resolve(cells, targets);
}

int ViewingGridHelper::nextFocus(const QVariantList& cells, int current, int pan, int tilt) const
{
    QVector<QRect> rects;
    for (const QVariant& v : cells)
        rects << toCells(v);
    return GridFocusNavigator::next(rects, current, pan, tilt);
}

template <typename F>
void ViewingGridHelper::withLinked(const QVariantList& viewItems, QObject* focused, QObject* target, F&& action) const
{
    LinkedItems linked = makeLinkedItems(viewItems);
    GridLinkedPlayback playback;
    playback.setItems(linked.items);
    playback.setFocused(linked.find(focused));
    playback.setLinkedMode(m_linkedMode);
    playback.setMediaFileOnly(m_mediaFileOnly);
    action(playback, linked.find(target), linked);
}

QObject* ViewingGridHelper::linkedModeTargetItem(const QVariantList& viewItems, QObject* focused,
                                                 const QString& deviceId) const
{
    QObject* out = nullptr;
    withLinked(viewItems, focused, nullptr, [&](GridLinkedPlayback& p, PlayerLinkedItem*, LinkedItems&) {
        if (auto* t = static_cast<PlayerLinkedItem*>(p.linkTarget(deviceId)))
            out = t->viewItem;
    });
    return out;
}

void ViewingGridHelper::mediaSeek(const QVariantList& viewItems, QObject* focused, QObject* target, qint64 position,
                                  int trackId)
{
    withLinked(viewItems, focused, target,
               [&](GridLinkedPlayback& p, PlayerLinkedItem* t, LinkedItems&) { p.mediaSeek(t, position, trackId); });
}

void ViewingGridHelper::mediaSetSpeed(const QVariantList& viewItems, QObject* focused, QObject* target, float speed)
{
    withLinked(viewItems, focused, target,
               [&](GridLinkedPlayback& p, PlayerLinkedItem* t, LinkedItems&) { p.mediaSetSpeed(t, speed); });
}

void ViewingGridHelper::mediaPause(const QVariantList& viewItems, QObject* focused, QObject* target)
{
    withLinked(viewItems, focused, target,
               [&](GridLinkedPlayback& p, PlayerLinkedItem* t, LinkedItems&) { p.mediaPause(t); });
}

void ViewingGridHelper::mediaPlay(const QVariantList& viewItems, QObject* focused, QObject* target)
{
    withLinked(viewItems, focused, target,
               [&](GridLinkedPlayback& p, PlayerLinkedItem* t, LinkedItems&) { p.mediaPlay(t); });
}

void ViewingGridHelper::mediaStep(const QVariantList& viewItems, QObject* focused, QObject* target, bool isForward)
{
    withLinked(viewItems, focused, target,
               [&](GridLinkedPlayback& p, PlayerLinkedItem* t, LinkedItems&) { p.mediaStep(t, isForward); });
}

void ViewingGridHelper::linkAllVideoChannels(const QVariantList& viewItems, QObject* focused, QObject* target,
                                             qint64 syncTime, bool pauseOnly, const QVariantList& settled)
{
    withLinked(viewItems, focused, target, [&](GridLinkedPlayback& p, PlayerLinkedItem* t, LinkedItems& linked) {
        GridLinkedPlayback::Items done;
        for (const QVariant& item : settled)
            if (PlayerLinkedItem* found = linked.find(item.value<QObject*>()))
                done << found;
        p.linkAllVideoChannels(t, syncTime, pauseOnly, done);
    });
}

void ViewingGridHelper::linkAllMediaFiles(const QVariantList& viewItems, QObject* focused)
{
    withLinked(viewItems, focused, nullptr,
               [&](GridLinkedPlayback& p, PlayerLinkedItem*, LinkedItems&) { p.linkAllMediaFiles(); });
}

void ViewingGridHelper::linkOpenedFile(const QVariantList& viewItems, QObject* focused, QObject* file)
{
    withLinked(viewItems, focused, file,
               [&](GridLinkedPlayback& p, PlayerLinkedItem* t, LinkedItems&) { p.linkOpenedFile(t); });
}

void ViewingGridHelper::reuseCamera(const QVariantList& viewItems, QObject* focused, QObject* camera, bool playback,
                                    qint64 startTime, int trackId, bool linkToNewItem, bool posPlayback)
{
    withLinked(viewItems, focused, camera, [&](GridLinkedPlayback& p, PlayerLinkedItem* t, LinkedItems&) {
        p.reuseCamera(t, playback, startTime, trackId, linkToNewItem, posPlayback);
    });
}

QVariantMap ViewingGridHelper::startStateForNewCamera(const QVariantList& viewItems, QObject* focused,
                                                      const QString& deviceId) const
{
    QVariantMap out;
    withLinked(viewItems, focused, nullptr, [&](GridLinkedPlayback& p, PlayerLinkedItem*, LinkedItems&) {
        const auto s = p.startStateForNewCamera(deviceId);
        out = QVariantMap{{QStringLiteral("playback"), s.playback},
                          {QStringLiteral("position"), s.position},
                          {QStringLiteral("speed"), s.speed},
                          {QStringLiteral("paused"), s.paused},
                          {QStringLiteral("trackId"), s.trackId}};
    });
    return out;
}

} // namespace Corvane::Media
