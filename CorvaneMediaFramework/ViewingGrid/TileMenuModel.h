#pragma once

#include "MenuEntry.h"
#include "MenuModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace Corvane::Media {

class IWindowActions;

// What the tile menu is opened on, read from the grid and its tiles when
// it opens.
struct TileMenuContext
{
    QObject* grid = nullptr;          // the viewing grid: its functions act on the tiles
    IWindowActions* window = nullptr; // the window's actions; none in the stand-alone player
    QVariantList tiles;               // the tiles chosen (QML items)
    QVariantList itemModels;          // their item models, with the sources of chosen zoom targets
    bool editable = false;            // the layout is neither locked nor shared
    bool standalone = false;          // a reduced grid (stand-alone player, event search)
    bool isAdmin = false;             // the logged-in user is an administrator
    // Of the one tile when the menu is on one tile; false for a selection.
    bool single = false;
    bool video = false; // a camera or a local video file
    bool camera = false;
    bool image = false;
    bool web = false;
    bool imageBackground = false;
    QString webPageId;
    // Among all chosen tiles: one shows video (a camera, a file or a zoom
    // target) / one is a camera.
    bool anyVideo = false;
    bool anyCamera = false;
    // "<device id>_<channel id>" of the chosen camera tiles.
    QStringList channelKeys;
    // The masking screen's grid: one file, masks drawn on its picture.
    bool maskingMode = false;
    // Of the one tile, from its player (video tiles and zoom targets).
    bool player = false;
    bool zoomTarget = false;
    bool fisheye = false;    // a fisheye picture: dewarping can be switched on
    bool dewarpOn = false;   // the tile's dewarping switch (kept in the layout)
    int viewMode = 0;        // MediaLayoutItemViewModel::FisheyeViewMode
    bool fisheyePtz = false; // the on-screen dewarped moves are open
    bool live = false;       // a camera's live stream
    bool mayRecord = false;  // the user may record this channel locally
    bool recording = false;  // a local recording runs
    bool mayTalk = false;    // the camera takes sound and the user may talk to it
    bool talking = false;    // talk is on
};

// The menu of a tile, or of the selection when several tiles are selected
// (ContextMenu_Item.qml draws it). Its entries are the table of entries();
// prepare() reads the grid and the tiles and shows the entries that apply.
class TileMenuModel : public MenuModel
{
    Q_OBJECT
    // The viewing grid the menu belongs to, and the window's actions (an
    // object implementing IWindowActions, or null).
    Q_PROPERTY(QObject* grid READ grid WRITE setGrid NOTIFY gridChanged)
    Q_PROPERTY(QObject* actions READ actions WRITE setActions NOTIFY actionsChanged)

public:
    explicit TileMenuModel(QObject* parent = nullptr);

    QObject* grid() const { return m_grid; }
    void setGrid(QObject* grid);
    QObject* actions() const { return m_actions; }
    void setActions(QObject* actions);

    // The menu's entries, in the order shown.
    static const std::vector<MenuEntry<TileMenuContext>>& entries();
    // The entries a video tile also offers as its own buttons (snapshot,
    // local recording, talk), as the tile menu shows them.
    static const std::vector<MenuEntry<TileMenuContext>>& tileControls();
    // The grid's and tiles' QML functions that the entries call, with the
    // number of arguments each takes ("rotateItem", 2), so that a test can
    // hold them against the real grid.
    static std::vector<std::pair<const char*, int>> gridFunctions();
    static std::vector<std::pair<const char*, int>> tileFunctions();

    // What the menu is opened on: `tiles`, in the grid and window set.
    TileMenuContext contextFor(const QVariantList& tiles) const { return contextOf(m_grid, m_actions, tiles); }
    static TileMenuContext contextOf(QObject* grid, QObject* actions, const QVariantList& tiles);
    // Rebuilds the entries for these tiles (the menu calls it as it opens).
    Q_INVOKABLE void prepare(const QVariantList& tiles);

signals:
    void gridChanged();
    void actionsChanged();

private:
    QPointer<QObject> m_grid;
    QPointer<QObject> m_actions;
};

} // namespace Corvane::Media
