#include "TileMenuModel.h"

#include "CorvaneMediaParam.h"
#include "IWindowActions.h"
#include "MediaLayoutItemViewModel.h"
#include "QmlCall.h"

#include <QVariant>
#include <QtGlobal>

#include <utility>

namespace Corvane::Media {

namespace {

using Entry = MenuEntry<TileMenuContext>;
using Context = TileMenuContext;

MediaLayoutItemViewModel* modelOf(const QVariant& tile)
{
    QObject* object = tile.value<QObject*>();
    return object ? qobject_cast<MediaLayoutItemViewModel*>(object->property("itemModel").value<QObject*>())
                  : nullptr;
}

QVariant first(const Context& c)
{
    return c.tiles.isEmpty() ? QVariant() : c.tiles.first();
}

void onGrid(const Context& c, const char* function, const QVariantList& args)
{
    CallQmlFunction(c.grid, function, args);
}

Entry rotateTo(const char* name, const char* text, int angle)
{
    return Entry(name, text).does([angle](const Context& c) { onGrid(c, "rotateItem", {first(c), angle}); });
}

Entry fillMode(const char* name, const char* text, MediaLayoutItemViewModel::ItemFillMode mode)
{
    return Entry(name, text).does(
        [mode](const Context& c) { onGrid(c, "setItemsFillMode", {QVariant(c.tiles), static_cast<int>(mode)}); });
}

Entry profile(const char* name, const char* text, MediaLayoutItemViewModel::ItemProfile value)
{
    return Entry(name, text).does(
        [value](const Context& c) { onGrid(c, "setItemsProfile", {QVariant(c.tiles), static_cast<int>(value)}); });
}

bool editable(const Context& c)
{
    return c.editable;
}

// New tabs and windows belong to the viewer's windows, not to reduced grids.
bool reachesWindow(const Context& c)
{
    return c.window && !c.standalone;
}

void onTile(const Context& c, const char* function, const QVariantList& args = {})
{
    CallQmlFunction(first(c).value<QObject*>(), function, args);
}

// The masking screen's tile shows its picture as drawn on: not zoomed out
// of, turned or fitted otherwise.
bool outsideMasking(const Context& c)
{
    return !c.maskingMode;
}

bool fisheyeTile(const Context& c)
{
    return c.single && c.video && c.fisheye;
}

Entry viewMode(const char* name, const char* text, MediaLayoutItemViewModel::FisheyeViewMode mode)
{
    return Entry(name, text)
        .checkedWhen([mode](const Context& c) { return c.viewMode == mode; })
        .does([mode](const Context& c) { onGrid(c, "setFisheyeViewMode", {first(c), static_cast<int>(mode)}); });
}

} // namespace

TileMenuModel::TileMenuModel(QObject* parent)
    : MenuModel(parent)
{
}

void TileMenuModel::setGrid(QObject* grid)
{
    if (m_grid == grid)
        return;
    m_grid = grid;
    emit gridChanged();
}

void TileMenuModel::setActions(QObject* actions)
{
    if (m_actions == actions)
        return;
    m_actions = actions;
    emit actionsChanged();
}

const std::vector<MenuEntry<TileMenuContext>>& TileMenuModel::tileControls()
{
    static const std::vector<Entry> table = {
        // The picture shown, saved as a PNG file into the local recording
        // folder.
        Entry("itemMenuSnapshot", QT_TRANSLATE_NOOP("CorvaneLinguist", "Snapshot"))
            .asButton("\u25A3")
            .shownWhen([](const Context& c) { return c.single && c.player && outsideMasking(c); })
            .does([](const Context& c) { onTile(c, "takeSnapshot"); }),
        // A camera's live stream recorded into the local recording folder,
        // for users who may.
        Entry("itemMenuLocalRecording", QT_TRANSLATE_NOOP("CorvaneLinguist", "Local Recording"))
            .asButton("\u25CF")
            .shownWhen([](const Context& c) { return c.single && c.camera && c.live && c.mayRecord; })
            .checkedWhen([](const Context& c) { return c.recording; })
            .does([](const Context& c) { onTile(c, "setLocalRecording", {!c.recording}); }),
        // The computer's microphone to the camera's speaker.
        Entry("itemMenuTalk", QT_TRANSLATE_NOOP("CorvaneLinguist", "Talk"))
            .asButton("\u260E")
            .shownWhen([](const Context& c) { return c.single && c.camera && c.mayTalk; })
            .checkedWhen([](const Context& c) { return c.talking; })
            .does([](const Context& c) { onTile(c, "setTalk", {!c.talking}); }),
    };
    return table;
}

const std::vector<MenuEntry<TileMenuContext>>& TileMenuModel::entries()
{
    static const std::vector<Entry> table = [] {
        std::vector<Entry> all = {
        Entry("itemMenuNewTab", QT_TRANSLATE_NOOP("CorvaneLinguist", "Open in New Tab"))
            .shownWhen(reachesWindow)
            .does([](const Context& c) { c.window->openInNewTab(c.itemModels); }),
        Entry("itemMenuNewWindow", QT_TRANSLATE_NOOP("CorvaneLinguist", "Open in New Window"))
            .shownWhen(reachesWindow)
            .does([](const Context& c) { c.window->openInNewWindow(c.itemModels); }),
        };
        for (const Entry& control : tileControls())
            all.push_back(control);
        const std::vector<Entry> rest = {
        Entry("itemMenuZoom", QT_TRANSLATE_NOOP("CorvaneLinguist", "Zoom"))
            .shownWhen([](const Context& c) { return c.single && c.video && outsideMasking(c); })
            .enabledWhen(editable)
            .does([](const Context& c) { CallQmlFunction(first(c).value<QObject*>(), "createZoomTarget"); }),
        Entry("itemMenuRotate", QT_TRANSLATE_NOOP("CorvaneLinguist", "Rotate"))
            .shownWhen([](const Context& c) { return c.single && c.video && outsideMasking(c); })
            .enabledWhen(editable)
            .withEntries({rotateTo("itemMenuRotate0", "0", 0), rotateTo("itemMenuRotate90", "90", 90),
                          rotateTo("itemMenuRotate180", "180", 180), rotateTo("itemMenuRotate270", "270", 270)}),
        // Fisheye pictures: dewarping, its view and the moves on the
        // picture; kept in the layout (not saved for a locked one).
        Entry("itemMenuFisheyeDewarp", QT_TRANSLATE_NOOP("CorvaneLinguist", "Fisheye Dewarp"))
            .shownWhen(fisheyeTile)
            .checkedWhen([](const Context& c) { return c.dewarpOn; })
            .does([](const Context& c) { onGrid(c, "setFisheyeDewarp", {first(c), !c.dewarpOn}); }),
        Entry("itemMenuFisheyeView", QT_TRANSLATE_NOOP("CorvaneLinguist", "Fisheye View"))
            .shownWhen([](const Context& c) { return fisheyeTile(c) && c.dewarpOn; })
            .withEntries({viewMode("itemMenuFisheyeOriginal", QT_TRANSLATE_NOOP("CorvaneLinguist", "Original"),
                                   MediaLayoutItemViewModel::V_Original),
                          viewMode("itemMenuFisheyeSingle", QT_TRANSLATE_NOOP("CorvaneLinguist", "Single"),
                                   MediaLayoutItemViewModel::V_Single),
                          viewMode("itemMenuFisheyeQuad", QT_TRANSLATE_NOOP("CorvaneLinguist", "Quad"),
                                   MediaLayoutItemViewModel::V_Quad),
                          viewMode("itemMenuFisheyePanorama", QT_TRANSLATE_NOOP("CorvaneLinguist", "Panorama"),
                                   MediaLayoutItemViewModel::V_Panorama)}),
        // The Original view shows the lens as it is: nothing to steer.
        Entry("itemMenuFisheyePtz", QT_TRANSLATE_NOOP("CorvaneLinguist", "Fisheye PTZ"))
            .shownWhen([](const Context& c) {
                return fisheyeTile(c) && c.dewarpOn && c.viewMode != MediaLayoutItemViewModel::V_Original;
            })
            .checkedWhen([](const Context& c) { return c.fisheyePtz; })
            .does([](const Context& c) { onGrid(c, "setFisheyePtzControl", {first(c), !c.fisheyePtz}); }),
        Entry("itemMenuFillMode", QT_TRANSLATE_NOOP("CorvaneLinguist", "Video Fill Mode"))
            .shownWhen([](const Context& c) { return c.anyVideo && outsideMasking(c); })
            .enabledWhen(editable)
            .withEntries({fillMode("itemMenuFillStretch", QT_TRANSLATE_NOOP("CorvaneLinguist", "Stretch"),
                                   MediaLayoutItemViewModel::Stretch),
                          fillMode("itemMenuFillPreserve", QT_TRANSLATE_NOOP("CorvaneLinguist", "Preserve Aspect Ratio"),
                                   MediaLayoutItemViewModel::PreserveAspectRatio)}),
        Entry("itemMenuProfile", QT_TRANSLATE_NOOP("CorvaneLinguist", "Video Profile"))
            .shownWhen([](const Context& c) { return c.anyCamera; })
            .enabledWhen(editable)
            .withEntries({profile("itemMenuProfileAuto", QT_TRANSLATE_NOOP("CorvaneLinguist", "Auto"),
                                  MediaLayoutItemViewModel::Auto),
                          profile("itemMenuProfileHigh", QT_TRANSLATE_NOOP("CorvaneLinguist", "Primary profile"),
                                  MediaLayoutItemViewModel::High),
                          profile("itemMenuProfileLow", QT_TRANSLATE_NOOP("CorvaneLinguist", "Secondary profile"),
                                  MediaLayoutItemViewModel::Low)}),
        Entry("itemMenuBackground", QT_TRANSLATE_NOOP("CorvaneLinguist", "Background"))
            .shownWhen([](const Context& c) { return c.single && c.image; })
            .enabledWhen(editable)
            .checkedWhen([](const Context& c) { return c.imageBackground; })
            .does([](const Context& c) { onGrid(c, "setImageBackground", {first(c), !c.imageBackground}); }),
        // The set-up and the web-page editor are the administrators'.
        Entry("itemMenuCameraSetup", QT_TRANSLATE_NOOP("CorvaneLinguist", "Camera Setup"))
            .shownWhen([](const Context& c) { return reachesWindow(c) && c.single && c.camera && c.isAdmin; })
            .does([](const Context& c) { c.window->openCameraSetup(c.channelKeys); }),
        Entry("itemMenuWebpageSetting", QT_TRANSLATE_NOOP("CorvaneLinguist", "Webpage Setting"))
            .shownWhen([](const Context& c) { return reachesWindow(c) && c.single && c.web && c.isAdmin; })
            .does([](const Context& c) { c.window->editWebpage(c.webPageId); }),
        Entry("itemMenuClose", QT_TRANSLATE_NOOP("CorvaneLinguist", "Close"))
            .enabledWhen(editable)
            .does([](const Context& c) {
                if (c.single)
                    onGrid(c, "removeOneItem", {first(c)});
                else
                    onGrid(c, "removeSelectedItems", {});
            }),
        };
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    }();
    return table;
}

std::vector<std::pair<const char*, int>> TileMenuModel::gridFunctions()
{
    return {{"rotateItem", 2},         {"setItemsFillMode", 2}, {"setItemsProfile", 2},
            {"setImageBackground", 2}, {"removeOneItem", 1},    {"removeSelectedItems", 0},
            {"setFisheyeDewarp", 2},   {"setFisheyeViewMode", 2}, {"setFisheyePtzControl", 2}};
}

std::vector<std::pair<const char*, int>> TileMenuModel::tileFunctions()
{
    return {{"createZoomTarget", 0}, {"takeSnapshot", 0}, {"setLocalRecording", 1}, {"setTalk", 1}};
}

TileMenuContext TileMenuModel::contextOf(QObject* grid, QObject* actions, const QVariantList& tiles)
{
    Context c;
    c.grid = grid;
    c.window = windowActionsOf(actions);
    c.tiles = tiles;
    if (grid) {
        c.editable = grid->property("isEditable").toBool();
        c.standalone = grid->property("standalone").toBool();
        c.isAdmin = grid->property("isUserAdmin").toBool();
        c.maskingMode = grid->property("isMaskingMode").toBool();
    }
    c.single = tiles.size() == 1 && modelOf(tiles.first());
    QList<MediaLayoutItemViewModel*> models;
    for (const QVariant& tile : tiles) {
        MediaLayoutItemViewModel* model = modelOf(tile);
        if (!model)
            continue;
        models.append(model);
        const bool video = tile.value<QObject*>()->property("isVideoItem").toBool();
        const bool camera = model->itemType() == MediaLayoutItemViewModel::Camera;
        c.anyVideo = c.anyVideo || video || model->itemType() == MediaLayoutItemViewModel::ZoomTarget;
        c.anyCamera = c.anyCamera || camera;
        if (camera)
            c.channelKeys.append(model->deviceId() + QLatin1Char('_') + model->channelId());
    }
    if (c.single) {
        const MediaLayoutItemViewModel* model = models.first();
        c.video = tiles.first().value<QObject*>()->property("isVideoItem").toBool();
        c.camera = model->itemType() == MediaLayoutItemViewModel::Camera;
        c.image = model->itemType() == MediaLayoutItemViewModel::Image;
        c.web = model->itemType() == MediaLayoutItemViewModel::Webpage;
        c.imageBackground = model->imageBackground();
        c.webPageId = model->webPageId();
        c.zoomTarget = model->itemType() == MediaLayoutItemViewModel::ZoomTarget;
        c.dewarpOn = model->fisheyeDewarpEnable();
        c.viewMode = static_cast<int>(model->fisheyeViewMode());
        QObject* tile = tiles.first().value<QObject*>();
        c.fisheyePtz = tile->property("ptzControlActive").toBool();
        if (QObject* player = tile->property("player").value<QObject*>()) {
            c.player = c.video || c.zoomTarget;
            c.fisheye = player->property("supportFisheyeDewarp").toBool();
            c.live = CorvaneMediaParam::IsLiveStreamType(player->property("streamType").toInt());
            c.mayRecord = player->property("permissionLocalRecording").toBool();
            c.recording = player->property("localRecordingStatus").toBool();
            c.mayTalk = player->property("supportMic").toBool() && player->property("permissionMic").toBool();
            c.talking = player->property("micStatus").toBool();
        }
    }
    // A new tab or window shows a chosen zoom target's source with it.
    QList<MediaLayoutItemViewModel*> chosen = models;
    const QVariantList gridTiles = grid ? grid->property("gridItems").toList() : QVariantList();
    for (const MediaLayoutItemViewModel* model : models) {
        if (model->itemType() != MediaLayoutItemViewModel::ZoomTarget)
            continue;
        for (const QVariant& tile : gridTiles) {
            MediaLayoutItemViewModel* source = modelOf(tile);
            if (source && source->itemId() == model->zoomTargetId() && !chosen.contains(source))
                chosen.append(source);
        }
    }
    for (MediaLayoutItemViewModel* model : chosen)
        c.itemModels.append(QVariant::fromValue<QObject*>(model));
    return c;
}

void TileMenuModel::prepare(const QVariantList& tiles)
{
    setRows(MenuRows(entries(), contextFor(tiles)));
}

} // namespace Corvane::Media
