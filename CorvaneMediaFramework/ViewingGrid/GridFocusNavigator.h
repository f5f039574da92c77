#pragma once

#include <QRect>
#include <QVector>

namespace Corvane::Media {

// Moves the focus between grid items by direction (the PTZ keyboard's
// screen mode). Items are given by their cells; the answer is an index.
class GridFocusNavigator
{
public:
    // pan < 0 left, > 0 right; tilt < 0 down, > 0 up. Pan is applied before
    // tilt. Returns the new current index, or current when nothing lies
    // that way.
    static int next(const QVector<QRect>& items, int current, int pan, int tilt);

private:
    static int step(const QVector<QRect>& items, int current, int dx, int dy);
};

} // namespace Corvane::Media
