#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QRectF>

class QSGNode;

namespace Corvane::Media {

class VideoPictureSurface;

// A tile's picture drawn by Qt Quick's own software renderer, which cannot
// draw VideoOutput's video nodes: the player presents 32-bit RGB pictures
// (its decoder converts while it scales) to this item's surface, and the
// item shows the newest one as an image node. Only the item's rectangle is
// repainted when a picture changes, not the window. The properties follow
// VideoOutput's: `source` is an object with a "videoSurface" property (the
// player), `fillMode` and `orientation` (degrees, a multiple of 90) place
// the picture, `contentRect` is where it lies in the item.
class VideoPicture : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(int orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(QRectF contentRect READ contentRect NOTIFY contentRectChanged)
    // Whether the item's window draws with the software renderer, where a
    // tile shows its picture through this item rather than VideoOutput.
    // Qt picks that renderer when the program sets it, when QT_QUICK_BACKEND
    // or QMLSCENE_DEVICE asks for it, and on a platform without OpenGL; the
    // window itself says which it uses, and until the item has one the
    // program's or the variables' choice stands.
    Q_PROPERTY(bool softwareScene READ softwareScene NOTIFY softwareSceneChanged)

public:
    enum FillMode { Stretch = Qt::IgnoreAspectRatio, PreserveAspectFit = Qt::KeepAspectRatio };
    Q_ENUM(FillMode)

    explicit VideoPicture(QQuickItem* parent = nullptr);
    ~VideoPicture() override;

    QObject* source() const { return m_source; }
    void setSource(QObject* source);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    int orientation() const { return m_orientation; }
    void setOrientation(int degrees);
    QRectF contentRect() const { return m_contentRect; }
    bool softwareScene() const { return m_softwareScene; }
    // The software renderer as the program or the environment asks for it.
    static bool softwareSceneRequested();

    VideoPictureSurface* surface() const { return m_surface; }
    // Where a picture of `shown` pixels lies in an item of `item`, turned by
    // `orientation` degrees (a multiple of 90), under `mode`; the whole item
    // while there is no picture.
    static QRectF placement(const QSizeF& item, const QSize& shown, int orientation, FillMode mode);

signals:
    void sourceChanged();
    void fillModeChanged();
    void orientationChanged();
    void contentRectChanged();
    void softwareSceneChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void pictureChanged();
    void updateContentRect();

    QPointer<QObject> m_source;
    VideoPictureSurface* m_surface = nullptr;
    FillMode m_fillMode = PreserveAspectFit;
    int m_orientation = 0;
    QRectF m_contentRect;
    QSize m_shownSize; // of the newest picture's shown part
    bool m_newPicture = false;
    bool m_softwareScene = softwareSceneRequested();
};

} // namespace Corvane::Media
