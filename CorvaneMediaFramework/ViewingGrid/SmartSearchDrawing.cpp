#include "SmartSearchDrawing.h"

#include <algorithm>

SmartSearchDrawing::SmartSearchDrawing(QObject* parent)
    : QObject(parent)
{
}

void SmartSearchDrawing::setDrawMode(int mode)
{
    if (mode < None || mode > ExcludedArea)
        mode = None;
    if (mode == m_mode)
        return;
    m_mode = mode;
    // A half-drawn shape of the previous kind is dropped.
    if (!m_pending.isEmpty()) {
        m_pending.clear();
        emit shapesChanged();
    }
    emit drawModeChanged();
}

void SmartSearchDrawing::setSelectedShape(int shape)
{
    const int next = validShape(shape) ? shape : -1;
    if (next == m_selected)
        return;
    m_selected = next;
    emit shapesChanged();
}

double SmartSearchDrawing::NormalX(qreal px, qreal width)
{
    if (width <= 0)
        return 0;
    return std::clamp(2.0 * px / width - 1.0, -1.0 + kEdgeGap, 1.0 - kEdgeGap);
}

double SmartSearchDrawing::NormalY(qreal py, qreal height)
{
    if (height <= 0)
        return 0;
    return std::clamp(1.0 - 2.0 * py / height, -1.0 + kEdgeGap, 1.0 - kEdgeGap);
}

int SmartSearchDrawing::countOf(int kind) const
{
    return static_cast<int>(std::count_if(m_shapes.begin(), m_shapes.end(),
                                          [kind](const Shape& shape) { return shape.kind == kind; }));
}

bool SmartSearchDrawing::addPoint(qreal px, qreal py, qreal width, qreal height)
{
    if (m_mode == None || width <= 0 || height <= 0)
        return false;
    if (m_pending.isEmpty() && countOf(m_mode) >= kMaximumPerKind) {
        emit maximumReached();
        return false;
    }
    m_pending.append(QPointF(NormalX(px, width), NormalY(py, height)));
    const int needed = m_mode == Line ? 2 : 4;
    if (m_pending.size() == needed) {
        Shape shape;
        shape.kind = m_mode;
        shape.points = m_pending;
        if (m_mode == ExcludedArea)
            shape.events = {false, false, false};
        m_shapes.append(shape);
        m_pending.clear();
        m_selected = m_shapes.size() - 1;
    }
    emit shapesChanged();
    return true;
}

bool SmartSearchDrawing::addDraggedShape(qreal x0, qreal y0, qreal x1, qreal y1, qreal width, qreal height)
{
    if (m_mode == None || width <= 0 || height <= 0 || !m_pending.isEmpty())
        return false;
    const QPointF start(NormalX(x0, width), NormalY(y0, height));
    const QPointF end(NormalX(x1, width), NormalY(y1, height));
    // The rectangle's top left and bottom right, in normalised space.
    const QPointF topLeft(std::min(start.x(), end.x()), std::max(start.y(), end.y()));
    const QPointF bottomRight(std::max(start.x(), end.x()), std::min(start.y(), end.y()));
    const bool spansNothing = m_mode == Line ? start == end
                                             : topLeft.x() == bottomRight.x() || topLeft.y() == bottomRight.y();
    if (spansNothing)
        return false;
    if (countOf(m_mode) >= kMaximumPerKind) {
        emit maximumReached();
        return false;
    }
    Shape shape;
    shape.kind = m_mode;
    if (m_mode == Line)
        shape.points = {start, end};
    else
        shape.points = {topLeft, QPointF(bottomRight.x(), topLeft.y()), bottomRight,
                        QPointF(topLeft.x(), bottomRight.y())};
    if (m_mode == ExcludedArea)
        shape.events = {false, false, false};
    m_shapes.append(shape);
    m_selected = m_shapes.size() - 1;
    emit shapesChanged();
    return true;
}

void SmartSearchDrawing::setLineDirection(int shape, int direction)
{
    if (!validShape(shape) || m_shapes[shape].kind != Line || direction < 0 || direction > 2)
        return;
    m_shapes[shape].direction = direction;
    emit shapesChanged();
}

void SmartSearchDrawing::toggleEventType(int shape, int eventType)
{
    if (!validShape(shape) || m_shapes[shape].kind != Area || eventType < 0 || eventType > 2)
        return;
    m_shapes[shape].events[eventType] = !m_shapes[shape].events[eventType];
    emit shapesChanged();
}

void SmartSearchDrawing::toggleAiType(int shape, int aiType)
{
    if (!validShape(shape) || m_shapes[shape].kind != Area || aiType < 0 || aiType > 2)
        return;
    m_shapes[shape].ai[aiType] = !m_shapes[shape].ai[aiType];
    emit shapesChanged();
}

void SmartSearchDrawing::removeShape(int shape)
{
    if (!validShape(shape))
        return;
    m_shapes.remove(shape);
    m_selected = -1;
    emit shapesChanged();
}

void SmartSearchDrawing::clearAll()
{
    m_shapes.clear();
    m_pending.clear();
    m_selected = -1;
    emit shapesChanged();
}

namespace {

QVariantList Flat(const QVector<QPointF>& points)
{
    QVariantList out;
    for (const QPointF& point : points)
        out << point.x() << point.y();
    return out;
}

QVariantList Toggled(const QVector<bool>& flags)
{
    QVariantList out;
    for (int i = 0; i < flags.size(); ++i)
        if (flags[i])
            out << i;
    return out;
}

} // namespace

QVariantList SmartSearchDrawing::shapes() const
{
    QVariantList out;
    for (const Shape& shape : m_shapes) {
        QVariantMap map;
        map.insert(QStringLiteral("kind"), shape.kind);
        map.insert(QStringLiteral("points"), Flat(shape.points));
        map.insert(QStringLiteral("direction"), shape.direction);
        map.insert(QStringLiteral("eventTypes"), Toggled(shape.events));
        map.insert(QStringLiteral("aiTypes"), Toggled(shape.ai));
        out << map;
    }
    return out;
}

QVariantList SmartSearchDrawing::pendingPoints() const
{
    return Flat(m_pending);
}

QVariantList SmartSearchDrawing::getVirtualLineList() const
{
    QVariantList out;
    for (const Shape& shape : m_shapes)
        if (shape.kind == Line)
            out << QVariant(QVariantList{shape.direction, Flat(shape.points)});
    return out;
}

QVariantList SmartSearchDrawing::getVirtualAreaList() const
{
    QVariantList out;
    for (const Shape& shape : m_shapes)
        if (shape.kind == Area)
            out << QVariant(QVariantList{0, Flat(shape.points), Toggled(shape.events), Toggled(shape.ai)});
    for (const Shape& shape : m_shapes)
        if (shape.kind == ExcludedArea)
            out << QVariant(QVariantList{1, Flat(shape.points), QVariantList{}, QVariantList{}});
    return out;
}
