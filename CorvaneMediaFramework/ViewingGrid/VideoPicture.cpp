#include "VideoPicture.h"

#include "VideoPictureSurface.h"

#include <QImage>
#include <QMatrix4x4>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTransformNode>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace Corvane::Media {

namespace {

int normalizedOrientation(int degrees)
{
    const int quarter = ((degrees % 360) + 360) % 360;
    return quarter - quarter % 90;
}

} // namespace

VideoPicture::VideoPicture(QQuickItem* parent)
    : QQuickItem(parent)
    , m_surface(new VideoPictureSurface(this))
{
    setFlag(ItemHasContents, true);
    m_surface->setChangeHandler([this] { pictureChanged(); });
}

VideoPicture::~VideoPicture()
{
    // The player must not present to a surface that is gone.
    if (m_source && m_source->property("videoSurface").value<QAbstractVideoSurface*>() == m_surface)
        m_source->setProperty("videoSurface", QVariant::fromValue<QAbstractVideoSurface*>(nullptr));
    m_surface->setChangeHandler({});
}

bool VideoPicture::softwareSceneRequested()
{
    // Qt's own order: the program's choice, then the two variables.
    QString backend = QQuickWindow::sceneGraphBackend();
    if (backend.isEmpty())
        backend = qEnvironmentVariable("QMLSCENE_DEVICE");
    if (backend.isEmpty())
        backend = qEnvironmentVariable("QT_QUICK_BACKEND");
    return backend == QLatin1String("software") || backend == QLatin1String("softwarecontext");
}

void VideoPicture::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange || !value.window)
        return;
    const QSGRendererInterface* renderer = value.window->rendererInterface();
    const bool software = renderer && renderer->graphicsApi() == QSGRendererInterface::Software;
    if (software == m_softwareScene)
        return;
    m_softwareScene = software;
    emit softwareSceneChanged();
}

void VideoPicture::setSource(QObject* source)
{
    if (source == m_source)
        return;
    if (m_source && m_source->property("videoSurface").value<QAbstractVideoSurface*>() == m_surface)
        m_source->setProperty("videoSurface", QVariant::fromValue<QAbstractVideoSurface*>(nullptr));
    m_source = source;
    if (m_surface->isActive())
        m_surface->stop();
    if (m_source)
        m_source->setProperty("videoSurface", QVariant::fromValue<QAbstractVideoSurface*>(m_surface));
    emit sourceChanged();
}

void VideoPicture::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    emit fillModeChanged();
    updateContentRect();
    update();
}

void VideoPicture::setOrientation(int degrees)
{
    const int normalized = normalizedOrientation(degrees);
    if (normalized == m_orientation)
        return;
    m_orientation = normalized;
    emit orientationChanged();
    updateContentRect();
    update();
}

QRectF VideoPicture::placement(const QSizeF& item, const QSize& shown, int orientation, FillMode mode)
{
    if (item.isEmpty())
        return QRectF();
    // Without a picture the whole item, as VideoOutput has it.
    const QRectF whole(QPointF(0, 0), item);
    if (mode == Stretch || shown.isEmpty())
        return whole;
    QSizeF picture(shown);
    if (normalizedOrientation(orientation) % 180 != 0)
        picture.transpose();
    const QSizeF fitted = picture.scaled(item, Qt::KeepAspectRatio);
    return QRectF(QPointF((item.width() - fitted.width()) / 2, (item.height() - fitted.height()) / 2), fitted);
}

void VideoPicture::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        updateContentRect();
        update();
    }
}

void VideoPicture::pictureChanged()
{
    const QSize shown = m_surface->frame().isValid() ? m_surface->shownRect().size() : QSize();
    if (shown != m_shownSize) {
        m_shownSize = shown;
        updateContentRect();
    }
    m_newPicture = true;
    update();
}

void VideoPicture::updateContentRect()
{
    const QRectF rect = placement(size(), m_shownSize, m_orientation, m_fillMode);
    if (rect == m_contentRect)
        return;
    m_contentRect = rect;
    emit contentRectChanged();
}

QSGNode* VideoPicture::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* turn = static_cast<QSGTransformNode*>(old);
    if (!m_surface->frame().isValid() || m_contentRect.isEmpty() || !window()) {
        delete turn;
        return nullptr;
    }
    QSGImageNode* image = nullptr;
    if (!turn) {
        turn = new QSGTransformNode;
        image = window()->createImageNode();
        image->setOwnsTexture(true);
        image->setFiltering(QSGTexture::Linear);
        turn->appendChildNode(image);
        m_newPicture = true;
    } else {
        image = static_cast<QSGImageNode*>(turn->firstChild());
    }
    if (m_newPicture) {
        m_newPicture = false;
        const QImage picture = m_surface->image();
        if (picture.isNull()) {
            delete turn;
            return nullptr;
        }
        // One texture a picture: the software renderer draws the image as
        // it is; the old texture goes with the node's ownership.
        image->setTexture(window()->createTextureFromImage(picture));
    }
    image->setSourceRect(QRectF(m_surface->shownRect()));
    // Drawn unturned around the content's centre, then turned into place.
    QSizeF drawn = m_contentRect.size();
    if (m_orientation % 180 != 0)
        drawn.transpose();
    const QPointF centre = m_contentRect.center();
    image->setRect(QRectF(centre.x() - drawn.width() / 2, centre.y() - drawn.height() / 2, drawn.width(),
                          drawn.height()));
    // Positive orientations turn the picture anti-clockwise, as
    // VideoOutput's do (y points down: a negative angle about z).
    QMatrix4x4 matrix;
    if (m_orientation != 0) {
        matrix.translate(float(centre.x()), float(centre.y()));
        matrix.rotate(float(-m_orientation), 0, 0, 1);
        matrix.translate(float(-centre.x()), float(-centre.y()));
    }
    turn->setMatrix(matrix);
    return turn;
}

} // namespace Corvane::Media
