#pragma once

#include <QRect>
#include <QString>

namespace Corvane::Media {

// The items of a grid as placement sees them: their cells and flags, and
// the layout's search for a free position, which reads the same items (so
// it sees every cell and flag written here at once).
class IGridCells
{
public:
    virtual ~IGridCells() = default;
    virtual int count() const = 0;
    virtual QString id(int index) const = 0;
    virtual QRect cells(int index) const = 0;
    virtual bool isMoving(int index) const = 0;
    virtual bool isInvalid(int index) const = 0;
    virtual bool isBackground(int index) const = 0;
    virtual void setCells(int index, const QRect& cells) = 0;
    virtual void setInvalid(int index, bool invalid) = 0;
    virtual QRect findNewPosition(int columnCount, int rowCount) = 0;
};

} // namespace Corvane::Media
