// Privacy masks and object tracking: in masking mode the player of a local
// file records the masks QML draws, lets the tracker move an automatic mask
// along with its object, tells QML where the masks are and can paint them
// into the presented pictures.

#include "Player/CorvaneMediaPlayer.h"

#include "Log.h"
#include "Masking/MaskIndicator.h"
#include "Masking/MaskItem.h"
#include "Masking/ObjectTracker.h"

#include <QColor>
#include <QMetaType>
#include <QRect>
#include <QString>

#include <memory>

namespace Corvane::Media {

namespace {

// Routes each picture of a player in masking mode past the masks on its way to the surface.
// Pictures enter at routeToMasking, go through the object tracker when there is one, and come out
// in onTrackedNewVideoFrame, which publishes the mask rectangles, paints the preview if it is on
// and hands the picture on for presentation. While tracking runs, rectangles collect in the list
// model's temporary list, and stopTracking or a switch of tracking type applies them to the mask.
// Rectangles are fractions of the picture size, and m_position is the time they are recorded at.
// Edits end in refreshMaskResult, so that a standing picture is shown again with the change.
constexpr const char* kCorvaneMediaPlayerMaskingTag = "[MediaPlayer] ";
// Interval of the timer that runs while a mask is moved by hand: 100 ms gives about ten ticks a
// second.
constexpr int kManualTrackingIntervalMsec = 100;
constexpr int kRefreshDelayMsec = 150;

// One factory shared by all players. The function-local static is built on first use, so a factory
// can be registered at any point of start-up, and it stays empty until then, which callers must
// test for.
CorvaneMediaPlayer::TrackerFactory& sharedTrackerFactory()
{
    static CorvaneMediaPlayer::TrackerFactory factory;
    return factory;
}

} // namespace

// Affects trackers created from now on; a player that already has one keeps it until
// resetObjectTracker runs again.
void CorvaneMediaPlayer::setTrackerFactory(TrackerFactory factory)
{
    sharedTrackerFactory() = std::move(factory);
}

// Creates the model on first request, so the other methods here use the result without a null
// check.
MaskItemListModel* CorvaneMediaPlayer::maskItemListModel()
{
    if (!m_maskItemListModel) {
        CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::maskItemListModel() new MaskItemListModel");
        m_maskItemListModel = new MaskItemListModel();
    }
    return m_maskItemListModel.data();
}

void CorvaneMediaPlayer::setEnableMaskingMode(bool enable)
{
    CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "setEnableMaskingMode(), enable={}", enable);
    if (enable == m_enableMaskingMode)
        return;
    // Set before resetObjectTracker and updateMaskPainterScale, since both read the member rather
    // than the argument.
    m_enableMaskingMode = enable;
    if (m_mediaSource)
        resetObjectTracker();
    else
        CLOG_WARN(kCorvaneMediaPlayerMaskingTag, "setEnableMaskingMode() called, but mediaSource is not ready!");
    if (enable)
        updateMaskPainterScale();
    emit enableMaskingModeChanged();
}

void CorvaneMediaPlayer::setMaskPreviewOn(bool enable)
{
    CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "setMaskPreviewOn(), enable={}", enable);
    if (enable == m_maskPreviewOn)
        return;
    m_maskPreviewOn = enable;
    emit maskPreviewOnChanged();
    refreshMaskResult();
}

// Drops the present tracker and, if masking mode is on, builds and starts a new one; with the mode
// off it just tears down. A player on a ref source leaves the source's keep-picture setting alone.
void CorvaneMediaPlayer::resetObjectTracker()
{
    FrameSourceBase* source = m_mediaSource.data();
    if (!source) {
        CLOG_WARN(kCorvaneMediaPlayerMaskingTag, "resetObjectTracker() call, but mediaSource is null");
        return;
    }
    CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "resetObjectTracker(), trackingOn={}", m_enableMaskingMode);
    // The source keeps its latest picture: masks' crop images are cut from
    // it, and a paused picture can be shown again with other masks.
    if (!m_isRefSource)
        source->setKeepLastVideoOutput(m_enableMaskingMode);
    delete m_tracker.data(); // stops its worker first
    if (m_enableMaskingMode) {
        // A queued connection has to copy its arguments, so Qt must know this pair type by name;
        // unregistered, the tracker's results would not reach the slot. The static registers it
        // once per process.
        static const int resultType = qRegisterMetaType<QPair<int, QRectF>>("QPair<int,QRectF>");
        Q_UNUSED(resultType)
        const TrackerFactory& factory = sharedTrackerFactory();
        if (factory)
            m_tracker = factory(this);
        m_manualTrackingTimer.setInterval(kManualTrackingIntervalMsec);
        if (m_tracker) {
            // Queued, so that the slot runs in the player's thread and not in the tracker's
            // worker.
            connect(m_tracker.data(), &ObjectTracker::newVideoFrame, this, &CorvaneMediaPlayer::onTrackedNewVideoFrame,
                    Qt::QueuedConnection);
            m_tracker->start();
        }
    }
    // A paused source delivers no new picture by itself, so the last one is requested to make the
    // change of mode visible.
    if (source->playbackState() == PausedState)
        source->requestLastVideoFrame();
}

// Returns true when the masking path has taken the picture, and the caller must then not present
// it: both branches lead to onTrackedNewVideoFrame, which does. A tracker is created here if a
// factory was registered after masking mode was turned on.
bool CorvaneMediaPlayer::routeToMasking(const QVideoFrame& frame, qlonglong t, bool jpeg)
{
    if (!m_enableMaskingMode)
        return false;
    if (!m_tracker && sharedTrackerFactory() && m_mediaSource)
        resetObjectTracker();
    if (m_tracker) {
        m_tracker->pushVideoFrame(frame, t, jpeg);
        return true;
    }
    // Nothing tracks in this program: the masks are still shown.
    onTrackedNewVideoFrame(frame, t, jpeg, qMakePair(-1, QRectF()));
    return true;
}

// Moves a normalized rectangle onto even pixels and back to fractions. Half of a width of 1366 is
// pixel 683, which is odd, so x = 0.5 comes back as an even neighbour divided by 1366. An empty
// size returns the rectangle unchanged, which also avoids dividing by zero.
QRectF CorvaneMediaPlayer::snapToEvenPixels(const QRectF& rect, const QSize& size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    if (w <= 0 || h <= 0)
        return rect;
    return QRectF(MaskPainter::roundToEven(float(rect.x() * w)) / w, MaskPainter::roundToEven(float(rect.y() * h)) / h,
                  MaskPainter::roundToEven(float(rect.width() * w)) / w,
                  MaskPainter::roundToEven(float(rect.height() * h)) / h);
}

// Final masking step for a picture, tracked or not. The map goes from mask id to rectangle at this
// time. Until presentVideoFrame runs at the end of this path, m_position is still that of an
// earlier picture, so the new rectangle is stored under the time argument instead.
void CorvaneMediaPlayer::onTrackedNewVideoFrame(QVideoFrame frame, qlonglong time, bool jpeg, QPair<int, QRectF> result)
{
    MaskItemListModel* list = maskItemListModel();
    QVariantMap map = list->maskRectMap(time, m_isTracking);
    // A picture the tracker took while following nothing (one queued before
    // this track started) neither fails nor moves the track.
    if (m_isTracking && m_tracker && m_trackingMaskType == MaskItem::Auto && !m_manualOverride
        && result.first != ObjectTracker::kNotFollowing) {
        if (result.first < 0) {
            CLOG_WARN(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::onTrackedNewVideoFrame Tracking FAILED");
            // Applies the rectangles gathered before the object was lost, then pauses so that the
            // user can correct the mask near that point.
            stopTracking();
            if (m_mediaControl)
                m_mediaControl->pause();
            if (m_posControl)
                m_posControl->pause();
            if (m_isTracking)
                stopTracking();
            emit showTrackingFailMessage();
        } else {
            list->addTempMaskIndicator(MaskIndicator::fromRect(result.second, time));
            // Replaces the position the model gave for this mask with the one just found, so QML
            // follows the object before the track is applied.
            map.insert(QString::number(result.first), result.second);
        }
    }
    const QSize size = videoOutSize();
    for (auto it = map.begin(); it != map.end(); ++it)
        it.value() = snapToEvenPixels(it.value().toRectF(), size);
    emit maskRectPositionChanged(map);
    if (m_maskPreviewOn) {
        // Painting changes the picture itself, so it comes before the presentation below.
        const QList<QRectF> rects = list->trackedRects(time, m_isTracking, m_maskPainter.include());
        m_maskPainter.paintVideoFrame(frame, rects);
    }
    onFilteredNewVideoFrame(frame, time, jpeg);
}

// Converts fractions to pixels of the presented picture, cutting off decimals: x = 0.5 in a width
// of 1367 is 683.5 and becomes 683.
QRect CorvaneMediaPlayer::maskPixelRect(const QRectF& rect) const
{
    const QSize size = videoOutSize();
    return QRect(int(rect.x() * size.width()), int(rect.y() * size.height()), int(rect.width() * size.width()),
                 int(rect.height() * size.height()));
}

// Takes the thumbnail from the picture the source keeps in masking mode. With no source or no
// picture the mask's image is left as it is.
void CorvaneMediaPlayer::cropMaskImage(int maskId, const QRect& pixels)
{
    if (!m_mediaSource)
        return;
    const QImage picture = m_mediaSource->lastImage();
    if (picture.isNull())
        return;
    maskItemListModel()->updateCropImage(maskId, picture, pixels.x(), pixels.y(), pixels.width(), pixels.height());
}

// Coordinates that fromCoordinates rejects add nothing. A fixed mask gets the span of the whole
// recording, other types start with one rectangle at the current position.
void CorvaneMediaPlayer::addMask(int maskId, int maskType, QVector<qreal> rectCoordinates)
{
    MaskIndicator indicator;
    if (!MaskIndicator::fromCoordinates(rectCoordinates, m_position, &indicator))
        return;
    const QRectF rect = indicator.rect();
    const QRect pixels = maskPixelRect(rect);
    CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::addMask() id:{}, type:{}, x:{}, y:{}, width:{}, height:{}", maskId, maskType,
               pixels.x(), pixels.y(), pixels.width(), pixels.height());
    std::unique_ptr<MaskItem> item;
    if (maskType == MaskItem::Fixed) {
        // Runs from the first key to the last value, gaps included: entries 1000 to 5000 and 8000
        // to 12000 give 1000 and 12000.
        const QMap<qint64, qint64> ranges = localResourceTimeline();
        const bool hasRanges = !ranges.isEmpty();
        item = std::make_unique<MaskItem>(MaskItem::fixedOverRecording(
            maskId, rect, hasRanges, hasRanges ? ranges.firstKey() : 0, hasRanges ? ranges.last() : 0));
    } else {
        item = std::make_unique<MaskItem>(maskId, maskType);
        item->setRectAt(m_position, rect);
    }
    MaskItemListModel* list = maskItemListModel();
    list->addMask(std::move(item));
    // The crop image is stored by mask id, so the mask has to be in the list first.
    cropMaskImage(maskId, pixels);
    refreshMaskResult();
}

void CorvaneMediaPlayer::updateMask(int maskId, int maskType, QVector<qreal> rectCoordinates)
{
    MaskIndicator indicator;
    if (!MaskIndicator::fromCoordinates(rectCoordinates, m_position, &indicator))
        return;
    const QRectF rect = indicator.rect();
    const QRect pixels = maskPixelRect(rect);
    CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::updateMask() id:{}, type:{}, x:{}, y:{}, width:{}, height:{}", maskId,
               maskType, pixels.x(), pixels.y(), pixels.width(), pixels.height());
    MaskItemListModel* list = maskItemListModel();
    if (m_mediaSource && list->needsCropImageUpdate(maskId, m_position)) {
        CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::updateMask() updateCropImage()");
        cropMaskImage(maskId, pixels);
    }
    if (maskType == MaskItem::Manual || maskType == MaskItem::Auto) {
        list->updateMaskRect(maskId, indicator);
    } else if (maskType == MaskItem::Fixed) {
        CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "FIXED ITEM - CorvaneMediaPlayer::updateMask() updateCropImage()");
        list->UpdateFixedMaskItem(maskId, rect);
    }
    refreshMaskResult();
}

void CorvaneMediaPlayer::removeMask(int maskId, int maskType)
{
    CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::removeMask() id:{}, type:{}", maskId, maskType);
    maskItemListModel()->removeByMaskId(maskId);
    refreshMaskResult();
}

// Just remembers the latest rectangle; onAddManualTrackingResult records it. Several drags between
// two calls therefore leave one entry, the last.
void CorvaneMediaPlayer::updateManualTrackingRect(int maskId, int maskType, QVector<qreal> rectCoordinates)
{
    MaskIndicator indicator;
    if (maskType == MaskItem::Fixed || !MaskIndicator::fromCoordinates(rectCoordinates, m_position, &indicator))
        return;
    m_manualMaskId = maskId;
    m_manualRect = indicator.rect();
    m_manualRectPending = true;
}

// Begins a track for the selected mask. Without a tracker the flag and the signal still change,
// but no mask is chosen. An automatic mask is handed to the tracker with its current rectangle;
// for other types the tracker rests and the manual timer runs.
void CorvaneMediaPlayer::startTracking()
{
    CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::startTracking()");
    m_isTracking = true;
    emit isTrackingChanged();
    MaskItemListModel* list = maskItemListModel();
    list->initTempMaskIndicatorList();
    if (!m_tracker)
        return;
    m_trackingMaskType = list->selectedMaskType();
    const QPair<int, QRectF> selected = list->selectedMaskRect(m_position);
    m_trackingMaskId = selected.first;
    if (m_trackingMaskType == MaskItem::Auto) {
        CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::startTracking() with InitTracker maskId: {}", selected.first);
        m_manualOverride = false;
        m_tracker->InitTracker(selected.first, selected.second);
    } else {
        CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::startTracking() with RestTracker");
        m_tracker->RestTracker();
        m_manualMaskId = selected.first;
        m_manualRect = selected.second;
        m_manualTrackingTimer.start();
        CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag,
                   "CorvaneMediaPlayer::startTracking AddKeyFrameMaskIndicator Fixed or Manual Item, id: {} position {} "
                   "{} {} {} ",
                   m_manualMaskId, m_manualRect.x(), m_manualRect.y(), m_manualRect.width(), m_manualRect.height());
        // A negative id means no mask is selected. Otherwise the starting rectangle is recorded,
        // so the track has an entry even if the user does not drag.
        if (selected.first >= 0)
            list->addTempMaskIndicator(MaskIndicator::fromRect(m_manualRect, m_position));
    }
    m_tracker->startTracking();
}

// Ends the track and applies the temporary rectangles to the mask. A manual track first gets a
// closing entry at the current position, the dragged rectangle if there is one, and this must
// precede applyTempMaskRects to be included.
void CorvaneMediaPlayer::stopTracking()
{
    CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::stopTracking()");
    m_isTracking = false;
    emit isTrackingChanged();
    if (m_tracker)
        m_tracker->stopTracking();
    MaskItemListModel* list = maskItemListModel();
    const QPair<int, QRectF> selected = list->selectedMaskRect(m_position);
    CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::stopTracking() m_currentTrackingID : {}, current selected mask ID : {}",
               m_trackingMaskId, selected.first);
    QPair<int, QRectF> mask = list->maskRectAt(m_trackingMaskId, m_position);
    if (selected.first != m_trackingMaskId)
        mask = selected;
    if (m_trackingMaskType == MaskItem::Manual && mask.first >= 0) {
        if (m_manualRectPending) {
            CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::stopTracking() {}", m_manualMaskId);
            list->addTempMaskIndicator(MaskIndicator::fromRect(m_manualRect, m_position));
            m_manualRectPending = false;
        } else {
            list->addTempMaskIndicator(MaskIndicator::fromRect(mask.second, m_position));
        }
    }
    m_manualTrackingTimer.stop();
    list->applyTempMaskRects(mask.first);
}

// Changes the method in the middle of an automatic track. m_trackingMaskType stays Auto throughout
// and m_manualOverride marks the manual stretch, which is why switching back passes this check.
void CorvaneMediaPlayer::switchTrackingType(int maskType)
{
    if (!m_isTracking || m_trackingMaskType != MaskItem::Auto)
        return;
    if (maskType == MaskItem::Manual)
        switchToManualTracking();
    else if (maskType == MaskItem::Auto)
        switchToAutoTracking();
}

void CorvaneMediaPlayer::switchToManualTracking()
{
    CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::switchToManualTracking()");
    // Set first, so that tracker results still waiting in the event queue no longer move the mask.
    m_manualOverride = true;
    if (m_tracker)
        m_tracker->RestTracker();
    MaskItemListModel* list = maskItemListModel();
    // The automatic part is applied before the list is emptied, or it would be lost; the rectangle
    // read below then starts the manual part.
    list->applyTempMaskRects(m_trackingMaskId);
    list->initTempMaskIndicatorList();
    m_manualMaskId = m_trackingMaskId;
    m_manualRect = list->selectedMaskRect(m_position).second;
    list->addTempMaskIndicator(MaskIndicator::fromRect(m_manualRect, m_position));
    m_manualTrackingTimer.start();
}

// Closes the manual stretch with its last rectangle, applies it, and restarts the tracker from
// that same rectangle, so the mask goes on from where the user left it.
void CorvaneMediaPlayer::switchToAutoTracking()
{
    CLOG_DEBUG(kCorvaneMediaPlayerMaskingTag, "CorvaneMediaPlayer::switchToAutoTracking()");
    MaskItemListModel* list = maskItemListModel();
    list->addTempMaskIndicator(MaskIndicator::fromRect(m_manualRect, m_position));
    m_manualRectPending = false;
    m_manualTrackingTimer.stop();
    list->applyTempMaskRects(m_trackingMaskId);
    list->initTempMaskIndicatorList();
    if (m_tracker)
        m_tracker->InitTracker(m_trackingMaskId, m_manualRect);
    m_manualOverride = false;
}

// The pending flag is not cleared here, so a rectangle held still is recorded again at each new
// position until tracking stops or turns automatic.
void CorvaneMediaPlayer::onAddManualTrackingResult()
{
    if (m_manualRectPending)
        maskItemListModel()->addTempMaskIndicator(MaskIndicator::fromRect(m_manualRect, m_position));
}

void CorvaneMediaPlayer::setMaskPaintType(int paintType)
{
    m_maskPainter.setPaintType(paintType);
    emit maskPaintChanged();
    refreshMaskResult();
}

void CorvaneMediaPlayer::setMaskInclude(bool include)
{
    m_maskPainter.setInclude(include);
    emit maskPaintChanged();
    refreshMaskResult();
}

void CorvaneMediaPlayer::setMaskRGBColor(QString hexColor)
{
    const QColor color(hexColor);
    if (!color.isValid()) {
        // The colour has not changed, but the signal lets a listener read it again and replace the
        // rejected text.
        emit maskPaintChanged();
        return;
    }
    m_maskPainter.setColor(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()));
    emit maskPaintChanged();
    refreshMaskResult();
}

// Gives the colour as upper-case hex: red 255, green 128, blue 0 is "#FF8000".
QString CorvaneMediaPlayer::maskRGBColor() const
{
    return QColor(m_maskPainter.red(), m_maskPainter.green(), m_maskPainter.blue()).name(QColor::HexRgb).toUpper();
}

void CorvaneMediaPlayer::setMaskMosaicCellSize(uchar size)
{
    m_maskPainter.setMosaicCellSize(size);
    refreshMaskResult();
}

// Shows the current picture again after a mask or paint change. Paused, this happens at once;
// otherwise the position is compared after a delay.
void CorvaneMediaPlayer::refreshMaskResult()
{
    if (!m_enableMaskingMode || !m_mediaSource)
        return;
    if (m_mediaSource->playbackState() == PausedState) {
        m_mediaSource->requestLastVideoFrame();
        return;
    }
    const qint64 noted = m_position;
    QTimer::singleShot(kRefreshDelayMsec, this, [this, noted] {
        // An unchanged position means no picture has come to show the change. If it went from 5000
        // to 5120 in the meantime, newer pictures already carry it and no request is needed.
        if (m_mediaSource && m_position == noted)
            m_mediaSource->requestLastVideoFrame();
    });
}

// The scale is presented width over file width: 960 shown from 1920 gives 0.5. An unknown file
// width gives 1. It must be refreshed when the output size changes, as onVideoOutSizeChanged does.
void CorvaneMediaPlayer::updateMaskPainterScale()
{
    if (!m_enableMaskingMode || !m_mediaSource)
        return;
    // The preview's mosaic cells look as large as the export's, which paints
    // on the file's own pictures.
    const int presented = videoOutSize().width();
    const int original = m_mediaSource->videoSize().width();
    m_maskPainter.setScale(original > 0 ? float(presented) / float(original) : 1.0f);
}

} // namespace Corvane::Media
