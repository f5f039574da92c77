#pragma once

#include <QImage>
#include <QQuickPaintedItem>

class QPainter;

namespace Corvane::Media {

// A QML item that paints one picture, either at its own size (cut off by
// the item) or stretched to the item. The timeline draws its record graph,
// thumbnail strips and hovered picture with it.
class ThumbnailImage : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch NOTIFY stretchChanged)

public:
    explicit ThumbnailImage(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    // Stores the picture and repaints; QML bindings hold the picture
    // already, so no signal.
    void setImage(const QImage& image);
    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch);

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void stretchChanged();

private:
    QImage m_image;
    bool m_stretch = false;
};

} // namespace Corvane::Media
