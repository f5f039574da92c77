#pragma once

#include "MenuModel.h"

#include <QObject>
#include <QPointer>

namespace Corvane::Media {

// The buttons of one video tile: the entries of
// TileMenuModel::tileControls() (snapshot, local recording, talk) as the
// tile menu would show them for that tile alone. prepare() reads the tile
// and its player again; the tile calls it whenever what the entries depend
// on changes, since the row stays on screen.
class TileControlsModel : public MenuModel
{
    Q_OBJECT
    Q_PROPERTY(QObject* tile READ tile WRITE setTile NOTIFY tileChanged)

public:
    explicit TileControlsModel(QObject* parent = nullptr);

    QObject* tile() const { return m_tile; }
    void setTile(QObject* tile);

    Q_INVOKABLE void prepare();

signals:
    void tileChanged();

private:
    QPointer<QObject> m_tile;
};

} // namespace Corvane::Media
