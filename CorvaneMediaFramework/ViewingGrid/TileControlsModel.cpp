#include "TileControlsModel.h"

#include "TileMenuModel.h"

#include <QVariant>
#include <QVariantList>

namespace Corvane::Media {

TileControlsModel::TileControlsModel(QObject* parent)
    : MenuModel(parent)
{
}

void TileControlsModel::setTile(QObject* tile)
{
    if (m_tile == tile)
        return;
    m_tile = tile;
    emit tileChanged();
    prepare();
}

void TileControlsModel::prepare()
{
    if (!m_tile) {
        setRows({});
        return;
    }
    QObject* grid = m_tile->property("grid").value<QObject*>();
    const TileMenuContext context =
        TileMenuModel::contextOf(grid, nullptr, QVariantList{QVariant::fromValue<QObject*>(m_tile.data())});
    setRows(MenuRows(TileMenuModel::tileControls(), context));
}

} // namespace Corvane::Media
