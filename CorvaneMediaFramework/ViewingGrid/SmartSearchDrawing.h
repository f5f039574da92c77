#pragma once

#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QVector>

// What the operator drew on a camera tile for a smart search: up to three
// virtual lines (each with a crossing direction), three areas of interest
// (each with the event kinds and object classes asked for) and three
// excluded areas. Points are kept in the tile's normalised space, x from -1
// (left) to 1 (right) and y from -1 (bottom) to 1 (top), so a resized tile
// keeps its drawing; they stay a small gap inside the edges.
//
// A line is finished by its second point, an area by its fourth corner; a
// drag draws either at once (a line from where it started to where it
// ended, an area as the rectangle it spans). Starting a fourth shape of a
// kind is refused with maximumReached().
//
// Threads: GUI thread only.
class SmartSearchDrawing : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int drawMode READ drawMode WRITE setDrawMode NOTIFY drawModeChanged)
    Q_PROPERTY(QVariantList shapes READ shapes NOTIFY shapesChanged)
    Q_PROPERTY(QVariantList pendingPoints READ pendingPoints NOTIFY shapesChanged)
    Q_PROPERTY(int selectedShape READ selectedShape WRITE setSelectedShape NOTIFY shapesChanged)

public:
    enum DrawMode { None = 0, Line = 1, Area = 2, ExcludedArea = 3 };
    Q_ENUM(DrawMode)
    static constexpr int kMaximumPerKind = 3;
    // How far inside an edge a point is kept, in normalised units.
    static constexpr double kEdgeGap = 0.01;

    explicit SmartSearchDrawing(QObject* parent = nullptr);

    int drawMode() const { return m_mode; }
    void setDrawMode(int mode);
    int selectedShape() const { return m_selected; }
    void setSelectedShape(int shape);

    // Every finished shape as a map: kind (DrawMode), points (normalised
    // [x, y, ...]), direction (lines), eventTypes and aiTypes (areas).
    QVariantList shapes() const;
    QVariantList pendingPoints() const;

    // A click at (px, py) on a tile of width x height pixels; true when it
    // was taken.
    Q_INVOKABLE bool addPoint(qreal px, qreal py, qreal width, qreal height);
    // A drag from (x0, y0) to (x1, y1) on a tile of width x height pixels:
    // the whole line, or the area of the rectangle spanned (corners in the
    // order top left, top right, bottom right, bottom left). Refused (false)
    // with points of a shape pending, or when it spans nothing.
    Q_INVOKABLE bool addDraggedShape(qreal x0, qreal y0, qreal x1, qreal y1, qreal width, qreal height);
    Q_INVOKABLE void setLineDirection(int shape, int direction);
    Q_INVOKABLE void toggleEventType(int shape, int eventType);
    Q_INVOKABLE void toggleAiType(int shape, int aiType);
    Q_INVOKABLE void removeShape(int shape);
    Q_INVOKABLE void clearAll();

    // [direction, [x1, y1, x2, y2]] per line.
    Q_INVOKABLE QVariantList getVirtualLineList() const;
    // [area type, [x, y per corner], event types, AI types] per area: the
    // areas of interest first, then the excluded ones with empty lists.
    Q_INVOKABLE QVariantList getVirtualAreaList() const;

    // Normalised coordinate of pixel px on a side of `size` pixels.
    static double NormalX(qreal px, qreal width);
    static double NormalY(qreal py, qreal height);

signals:
    void drawModeChanged();
    void shapesChanged();
    void maximumReached();

private:
    struct Shape {
        int kind = None;
        QVector<QPointF> points;
        int direction = 0;      // lines: both directions
        QVector<bool> events{true, false, false}; // areas: Motion, Enter, Exit
        QVector<bool> ai{false, false, false};    // areas: Person, Vehicle, Unknown
    };
    int countOf(int kind) const;
    bool validShape(int shape) const { return shape >= 0 && shape < m_shapes.size(); }

    int m_mode = None;
    int m_selected = -1;
    QVector<Shape> m_shapes;
    QVector<QPointF> m_pending;
};
