/*
 * Renders fisheye frames as steerable flat views. The request methods store the latest values and
 * a changed flag under m_requestMutex; takeRequests moves them into the loop's own state and
 * decides whether this pass renders. loopTask then sets up or adjusts the engine, applies view
 * changes and moves, renders into a fresh picture and emits it with the source frame's time. When
 * the engine cannot be set up, the source frame is passed on as it came. The engine belongs to the
 * loop and is not thread-safe, so a new request must go through the pending fields and never call
 * it directly.
 */
#include "Dewarp/ImvDewarp.h"

#include "Decoder/CorvaneVideoBuffer.h"
#include "Log.h"

#include <QAbstractVideoBuffer>
#include <QSize>

#include <spdlog/spdlog.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace Corvane::Media {

namespace {

constexpr const char* kImvDewarpTag = "[DEWARP] ";
// Length in microseconds of an animated move. At the 33000 tick interval this gives roughly nine
// steps before the target is set.
constexpr int64_t kAbsoluteMoveUs = 300000;
constexpr int kSlowRenderMs = 33;
constexpr int kFullResetupRetries = 30;
constexpr int kUpdateFailureLogEvery = 30;
// Same value as the engine's ResolutionTooSmall. A setup that fails this way skips the first
// warning, but setupResult is still emitted.
constexpr int kNotLoggedSetupResult = 10;

// The lens table: fisheye camera models and the engine's lens codes. The last
// three rows share the default code.
constexpr ImvDewarp::LensRow kLensTable[] = {
    {"CFE-5080", "E190A", false},  {"CFE-5080R", "E190A", false}, {"CFE-9012", "E200A", false},
    {"CFE-9012W", "E200A", false}, {"CFE-3MPX", "E185A", true},   {"CFE-2060", "E170A", false},
    {"CFE-1210", "E180A", false},  {"CFE-1220", "E180A", false},  {"CFE-1230", "E180A", false},
};
constexpr int kLensRows = sizeof(kLensTable) / sizeof(kLensTable[0]);

// Normalised rectangles from QML: anything not finite or far outside the
// picture would overflow the pixel arithmetic.
bool finiteRect(const QRectF& r)
{
    // A bound of 16 keeps the later casts to int in range: on a 4096 pixel wide picture the
    // largest product is 65536. NaN and infinity are refused first, as casting them to int is
    // undefined.
    for (const double v : {r.x(), r.y(), r.width(), r.height()})
        if (!std::isfinite(v) || std::abs(v) > 16)
            return false;
    return true;
}

// Drops the fraction, then raises to the next multiple of 4: 1081.9 becomes 1081 and then 1084,
// while 1080 stays. The even result lets the half-size chroma planes of 4:2:0 pictures divide
// exactly. Zero stays zero, so callers still have to check for an empty size.
int raiseTo4(double value)
{
    const int v = static_cast<int>(value);
    return (v + 3) / 4 * 4;
}

} // namespace

// Hands out the static table itself, which lives as long as the program; the caller must not free
// it.
const ImvDewarp::LensRow* ImvDewarp::lensTable(int& rows)
{
    rows = kLensRows;
    return kLensTable;
}

// The match is exact and case-sensitive, and the first matching row wins. fullResetup may be null
// when the caller needs just the code.
const char* ImvDewarp::lensCodeOf(const QString& lensType, bool* fullResetup)
{
    const QByteArray type = lensType.toUtf8();
    for (const LensRow& row : kLensTable) {
        if (type == row.lensType) {
            if (fullResetup)
                *fullResetup = row.fullResetup;
            return row.lensCode;
        }
    }
    if (fullResetup)
        *fullResetup = false;
    // An unknown or empty lens type gets the last row's code, so a row appended to the table
    // changes the default for such lenses.
    return kLensTable[kLensRows - 1].lensCode;
}

// Works out the output size in steps whose order matters: scale the display size, fit it to the
// input, correct it for the view mode, then round. With a 1280x1280 input and a 1920x1080 display
// at ratio 1, the fit gives 1280x720; the original view then narrows this to 720x720.
void ImvDewarp::calculateOutSize(int inW, int inH, int displayWidth, int displayHeight, double screenRatio,
                                 int viewMode, int location, int& outWidth, int& outHeight)
{
    double w = displayWidth * screenRatio;
    double h = displayHeight * screenRatio;
    if (w > inW || h > inH) {
        // The longer side takes the input's size and the other follows in proportion, so the
        // display's aspect ratio is kept.
        if (w >= h) {
            h = h / w * inW;
            w = inW;
        } else {
            w = w / h * inH;
            h = inH;
        }
    }
    if (viewMode == V_Panorama && location != L_Wall)
        h = w * 9 / 16;
    // The lens picture keeps the input's own aspect ratio. The test for positive input sizes
    // guards the divisions below.
    if (viewMode == V_Original && inW > 0 && inH > 0) {
        if (w >= h)
            w = static_cast<double>(inW) / inH * h;
        else
            h = static_cast<double>(inH) / inW * w;
    }
    outWidth = raiseTo4(w);
    outHeight = raiseTo4(h);
}

// Signed way from start to target; added to start it reaches the target, possibly after wrapping
// into the range.
float ImvDewarp::calcuateDistance(float start, float target, float rangeMin, float rangeMax)
{
    float d = target - start;
    const float width = rangeMax - rangeMin;
    const float half = width / 2;
    // Turning the other way round makes sense just for a full circle, whose ends meet. From 170 to
    // -170 in -180..180 the plain distance is -340, and adding 360 gives 20. A range 180 or 90
    // degrees wide has a half of 90 or 45 and keeps the plain distance.
    if (half > 179 && std::abs(d) > half) {
        const float changed = d > 0 ? d - width : d + width;
        CLOG_DEBUG(kImvDewarpTag, "calcuateDistance() direction change, distance={}, halfSize={}, newDistance={}", d, half,
                   changed);
        d = changed;
    }
    return d;
}

ImvDewarp::ImvDewarp()
{
    CLOG_DEBUG(kImvDewarpTag, "ImvDewarp::ImvDewarp()");
}

ImvDewarp::~ImvDewarp()
{
    CLOG_DEBUG(kImvDewarpTag, "ImvDewarp::~ImvDewarp()");
    // Called here because the engine, the buffers and the mutex that loopTask uses are destroyed
    // right after this body ends.
    stop();
    disconnect();
}

void ImvDewarp::initialize(int location, const QString& mediaName, int viewMode, const QString& lensType,
                           double screenRatio, int displayWidth, int displayHeight, bool zoomTarget, float rotation)
{
    // These loop-side fields are written without the lock, so initialize must run before the loop
    // does.
    m_location = location;
    m_mediaName = zoomTarget ? mediaName + "(Zoom)" : mediaName;
    m_viewMode = zoomTarget ? V_Single : viewMode;
    m_lensType = lensType;
    // Zero, a negative ratio and NaN all fail the test and become 1.0, which keeps the computed
    // output from collapsing to nothing.
    m_screenRatio = screenRatio > 0 ? screenRatio : 1.0;
    m_displayWidth = displayWidth;
    m_displayHeight = displayHeight;
    m_zoomTarget = zoomTarget;
    m_rotation = rotation;
    // The pending copies start equal to the loop's values with no changed flag raised. So nothing
    // is pending yet, and a first setFisheyeDewarpOutputParam with this same size is ignored.
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_reqViewMode = m_viewMode;
    m_reqOutWidth = displayWidth;
    m_reqOutHeight = displayHeight;
    m_reqLensType = lensType;
    m_reqLocation = location;
    m_reqRotation = rotation;
}

// --- requests (player's thread) ----------------------------------------------

void ImvDewarp::keepVideoFrame(const QVideoFrame& frame, qlonglong t, bool jpeg)
{
    // Stores the frame without raising m_reqNewFrame, so it does not cause a render by itself. The
    // next request or move tick is drawn from it.
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_reqFrame = frame;
    m_reqTime = t;
    m_reqJpeg = jpeg;
}

void ImvDewarp::pushVideoFrame(const QVideoFrame& frame, qlonglong t, bool jpeg)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_reqFrame = frame;
    m_reqTime = t;
    m_reqJpeg = jpeg;
    // There is one slot, not a queue: a frame pushed before the loop took the previous one
    // replaces it, and the older frame is not rendered.
    m_reqNewFrame = true;
}

void ImvDewarp::setViewMode(int viewMode)
{
    CLOG_DEBUG(kImvDewarpTag, "setViewMode()::{}", viewMode);
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_reqViewMode = viewMode;
    m_reqViewModeChanged = true;
}

void ImvDewarp::setViewPort(const QRectF& viewPort)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_reqViewPort = viewPort;
    m_reqViewPortChanged = true;
}

void ImvDewarp::setFisheyeDewarpOutputParam(int width, int height)
{
    CLOG_DEBUG(kImvDewarpTag, "setFisheyeDewarpOutputParam, mediaName={}, width={}, height={}", m_mediaName.toStdString(),
               width, height);
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // Compared with the last requested size, not the size in use, so repeated calls with one size
    // raise the flag just once.
    if (width == m_reqOutWidth && height == m_reqOutHeight)
        return;
    m_reqOutWidth = width;
    m_reqOutHeight = height;
    m_reqOutputChanged = true;
}

void ImvDewarp::setFisheyeParam(const QString& lensType, int lensLocation)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_reqLensType = lensType;
    m_reqLocation = lensLocation;
    m_reqLensChanged = true;
}

void ImvDewarp::setRotation(float rotation)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_reqRotation = rotation;
    m_reqRotationChanged = true;
}

void ImvDewarp::setViewPosition(const QVector<qreal>& positions)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // Holds pan, tilt and zoom per view, in view order. An empty list asks for the default views;
    // loopTask checks the length.
    m_reqPositions = positions;
    m_reqPositionsChanged = true;
}

void ImvDewarp::sleep(bool isOn)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_reqSleep = isOn;
    m_reqSleepChanged = true;
}

void ImvDewarp::ptzContinuous(int viewIndex, int pan, int tilt, int zoom)
{
    CLOG_DEBUG(kImvDewarpTag, "ptzContinous, viewIndex={}, pan={}, tilt={}, zoom={}", viewIndex, pan, tilt, zoom);
    // A released joystick sends speeds of 0: that is a stop, not a move
    // that would re-render the same view every animation tick for ever.
    const bool moving = pan != 0 || tilt != 0 || zoom != 0;
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // The speeds act as degrees per second, since loopTask multiplies them by the seconds of the
    // tick. There is one slot for all views, so turning view 2 replaces a turn of view 1.
    m_reqContinuous = Continuous{moving, pan, tilt, zoom, viewIndex};
    m_reqContinuousChanged = true;
}

void ImvDewarp::ptzStop(int viewIndex)
{
    CLOG_DEBUG(kImvDewarpTag, "ptzStop, viewIndex={}", viewIndex);
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // Because of the single slot, a stop ends the running turn whichever view it names. An
    // animated move is tracked apart and goes on.
    m_reqContinuous = Continuous{false, 0, 0, 0, viewIndex};
    m_reqContinuousChanged = true;
}

void ImvDewarp::ptzZoom1x(int viewIndex)
{
    CLOG_DEBUG(kImvDewarpTag, "ptzZoom1x, viewIndex={}", viewIndex);
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // Shares one slot with the point, area and absolute zoom requests: if several arrive before
    // the loop looks, the last one wins.
    m_reqAbsolute = Absolute{Zoom1x, 0, 0, 0, 0, 0, viewIndex};
    m_reqAbsoluteChanged = true;
}

void ImvDewarp::ptzPointMove(int viewIndex, double x, double y)
{
    CLOG_DEBUG(kImvDewarpTag, "ptzPointMove, viewIndex={}, x={}, y={}", viewIndex, x, y);
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_reqAbsolute = Absolute{PointMove, float(x), float(y), 0, 0, 0, viewIndex};
    m_reqAbsoluteChanged = true;
}

void ImvDewarp::ptzAreaMove(int viewIndex, double x, double y, double width, double height)
{
    CLOG_DEBUG(kImvDewarpTag, "ptzAreaMove, viewIndex={}, x={}, y={}, width={}, height={}", viewIndex, x, y, width, height);
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_reqAbsolute = Absolute{AreaMove, float(x), float(y), float(width), float(height), 0, viewIndex};
    m_reqAbsoluteChanged = true;
}

void ImvDewarp::ptzAbsZoom(int viewIndex, double zoom)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // Unlike the other three kinds this one is not animated; loopTask applies it in a single step.
    m_reqAbsolute = Absolute{AbsZoom, 0, 0, 0, 0, float(zoom), viewIndex};
    m_reqAbsoluteChanged = true;
}

// --- the loop ------------------------------------------------------------------

ImvDewarp::Taken ImvDewarp::takeRequests()
{
    // Runs under the lock from start to end, so a request is taken whole, together with the frame
    // it is drawn on. If taken.frame stays false, the caller has nothing to render and the flags
    // remain raised.
    Taken taken;
    std::lock_guard<std::mutex> lock(m_requestMutex);
    if (m_reqSleepChanged) {
        m_reqSleepChanged = false;
        if (m_reqSleep != m_sleep) {
            CLOG_DEBUG(kImvDewarpTag, "sleep mode changed::{}", m_reqSleep);
            m_sleep = m_reqSleep;
        }
    }
    if (m_sleep) {
        // Asleep nothing is rendered: every request stays pending, flag and
        // all, so that it is carried out with the first frame after waking.
        // The move clocks stand still meanwhile (no jump on waking).
        m_lastTick = Clock::now();
        m_accumulatedUs = 0;
        return taken;
    }
    // Until a valid frame has arrived no request counts as pending. The flags survive, so requests
    // made before the first frame are carried out with it.
    const bool valid = m_reqFrame.isValid();
    const bool pending = valid
        && (m_reqNewFrame || m_reqViewPortChanged || m_reqViewModeChanged || m_reqLensChanged
            || m_reqRotationChanged || m_reqPositionsChanged || m_reqOutputChanged || m_reqContinuousChanged
            || m_reqAbsoluteChanged);
    if ((m_continuous.moving || m_absoluteActive) && valid) {
        const auto now = Clock::now();
        const int64_t dtUs = std::chrono::duration_cast<std::chrono::microseconds>(now - m_lastTick).count();
        const int64_t acc = m_accumulatedUs + dtUs;
        if (acc >= m_animationIntervalUs || m_reqNewFrame) {
            taken.tick = true;
            // Time beyond the interval is carried over to keep the average rate: with an interval
            // of 33000 and 35000 elapsed, 2000 is kept and the next tick needs 31000 more. The
            // carry is capped at one interval so that a long stall is not followed by a burst of
            // ticks. A new frame ticks at once and starts from zero.
            m_accumulatedUs = m_reqNewFrame ? 0 : std::min<int64_t>(acc - m_animationIntervalUs, m_animationIntervalUs);
            m_lastTick = now;
            // A turn held on the joystick does not stop a click's move.
            if (m_continuous.moving)
                taken.tickSeconds = dtUs / 1000000.0;
            if (m_absoluteActive)
                m_absoluteElapsedUs += acc;
        }
    }
    if (!taken.tick && !pending)
        return taken;

    taken.frame = true;
    // m_reqFrame itself is kept, so a later request or move tick can redraw the same picture while
    // playback is paused.
    m_reqNewFrame = false;
    m_frame = m_reqFrame;
    m_frameTime = m_reqTime;
    m_frameJpeg = m_reqJpeg;
    if (m_reqViewPortChanged) {
        m_reqViewPortChanged = false;
        m_viewPort = m_reqViewPort;
        taken.viewPort = true;
    }
    if (m_reqViewModeChanged) {
        m_reqViewModeChanged = false;
        // A zoom target stays a single view whatever mode is asked for.
        m_viewMode = m_zoomTarget ? V_Single : m_reqViewMode;
        taken.viewMode = true;
    }
    if (m_reqLensChanged) {
        m_reqLensChanged = false;
        m_lensType = m_reqLensType;
        m_location = m_reqLocation;
        taken.lens = true;
    }
    if (m_reqRotationChanged) {
        m_reqRotationChanged = false;
        m_rotation = m_reqRotation;
        taken.rotation = true;
    }
    if (m_reqPositionsChanged) {
        m_reqPositionsChanged = false;
        m_positions = m_reqPositions;
        taken.positions = true;
    }
    if (m_reqOutputChanged) {
        m_reqOutputChanged = false;
        m_displayWidth = m_reqOutWidth;
        m_displayHeight = m_reqOutHeight;
        taken.outputSize = true;
    }
    if (m_reqContinuousChanged) {
        m_reqContinuousChanged = false;
        m_continuous = m_reqContinuous;
        if (m_continuous.moving) {
            // The clock may date from a move long past. Without a restart, a turn at speed 30
            // after 2 idle seconds would begin with a jump of 60 degrees.
            m_accumulatedUs = 0;
            m_lastTick = Clock::now();
        }
        taken.continuous = true;
    }
    if (m_reqAbsoluteChanged) {
        m_reqAbsoluteChanged = false;
        // Passed along in the result and not kept in a member, as it is meant for this one pass.
        taken.absolute = m_reqAbsolute;
    }
    return taken;
}

void ImvDewarp::loopTask()
{
    // Awake, the short wait keeps the delay between a request and its picture small; asleep
    // nothing is rendered, so a slower poll is enough.
    idleWait(std::chrono::milliseconds(m_sleep ? 33 : 1));
    const auto started = Clock::now();
    Taken taken = takeRequests();
    if (!taken.frame || !m_frame.isValid() || m_sleep)
        return;

    // One reset covers everything taken in this pass, because it reads the current lens, location,
    // view mode, rotation and display size. That is why the three causes exclude each other here.
    if (!m_inBuf.data || !m_outBuf.data) {
        reset(m_frame);
    } else if (m_frame.pixelFormat() != m_setupFormat) {
        CLOG_INFO(kImvDewarpTag, "pixel format changed, reset, old={}, new={}", static_cast<int>(m_setupFormat),
                  static_cast<int>(m_frame.pixelFormat()));
        reset(m_frame);
    } else if (taken.lens) {
        CLOG_INFO(kImvDewarpTag, "SetLens() and SetCameraPosition(), lens={}, position={}", m_lensType.toStdString(),
                  m_location);
        reset(m_frame);
    }
    // Without a working engine the player still gets a picture: the untouched fisheye frame.
    if (m_setupResultCode != 0) {
        emit newVideoFrame(m_frame, m_frameTime, m_frameJpeg);
        return;
    }
    if (taken.outputSize)
        resetOutputVideoParam();
    // The input size changed in mid-stream. Lenses marked for a full resetup get a new engine; for
    // the others just the input descriptor is replaced, which keeps the views where they are.
    if (static_cast<unsigned long>(m_frame.width()) != m_inBuf.width
        || static_cast<unsigned long>(m_frame.height()) != m_inBuf.height) {
        if (fullResetup()) {
            reset(m_frame);
            if (m_setupResultCode != 0) {
                emit newVideoFrame(m_frame, m_frameTime, m_frameJpeg);
                return;
            }
        } else {
            QVideoFrame probe = m_frame;
            IMV_Buffer next = m_inBuf;
            next.width = next.frameWidth = static_cast<unsigned long>(m_frame.width());
            next.height = next.frameHeight = static_cast<unsigned long>(m_frame.height());
            if (probe.map(QAbstractVideoBuffer::ReadOnly)) {
                // This address is out of date after the unmap and merely marks the descriptor as
                // set up. The planes are pointed at the mapped frame further down, before Update
                // reads them.
                next.data = probe.bits(0);
                probe.unmap();
            }
            m_inBuf = next;
            setThreadCount(m_frame.width());
            const int res = m_engine->SetInputVideoParams(&m_inBuf);
            if (res != 0)
                CLOG_WARN(kImvDewarpTag, "SetInputVideoParams() failed, res={}/{}", res,
                          IMV_CameraInterface::GetErrorString(res));
            else {
                CLOG_INFO(kImvDewarpTag, "SetInputVideoParams() success, size={}/{}", m_frame.width(), m_frame.height());
                setCameraRotationRoll();
            }
        }
        // The output size depends on the input size, so it is worked out again. After a full reset
        // it comes out the same and the call returns early.
        resetOutputVideoParam();
    }

    // The engine reads the frame's planes during Update: keep it mapped.
    QVideoFrame input = m_frame;
    if (!input.map(QAbstractVideoBuffer::ReadOnly)) {
        emit newVideoFrame(m_frame, m_frameTime, m_frameJpeg);
        return;
    }
    m_inBuf.data = input.bits(0);
    for (int p = 0; p < 4; ++p) {
        // Planes the frame does not have are cleared, or the descriptor would keep addresses of an
        // earlier frame.
        m_inBuf.planes[static_cast<size_t>(p)] = p < input.planeCount() ? input.bits(p) : nullptr;
        m_inBuf.pitches[static_cast<size_t>(p)] = p < input.planeCount() ? input.bytesPerLine(p) : 0;
    }

    bool positionsChanged = false;
    if (taken.rotation)
        setCameraRotationRoll();
    if (taken.viewMode) {
        // The order matters: the output size depends on the view mode, and the default positions
        // come before the view port and position requests below, so that positions sent together
        // with a mode change win over the defaults.
        const int type = viewTypeOf(m_viewMode);
        CLOG_INFO(kImvDewarpTag, "SetViewType()::viewMode={}/{}", m_viewMode, type);
        m_engine->SetViewType(static_cast<unsigned long>(type));
        resetOutputVideoParam();
        resetViewPosition();
        positionsChanged = true;
    }
    // Dropping the flag also suppresses the outline that is emitted at the end of the pass for an
    // accepted request.
    if (taken.viewPort && !finiteRect(m_viewPort)) {
        CLOG_WARN(kImvDewarpTag, "GetPositionFromInputVideoPolygon() failed, res={}/{}", int(IMV_CameraInterface::InvalidArgument),
                  IMV_CameraInterface::GetErrorString(IMV_CameraInterface::InvalidArgument));
        taken.viewPort = false;
    }
    if (taken.viewPort) {
        const double W = m_frame.width(), H = m_frame.height();
        // From fractions of the input picture to its pixels: x 0.25 with width 0.5 on a 2048 wide
        // frame gives x0 = 512 and x1 = 1536. The corners run top left, bottom left, bottom right,
        // top right, and the result steers view 1.
        const int x0 = static_cast<int>(m_viewPort.x() * W);
        const int y0 = static_cast<int>(m_viewPort.y() * H);
        const int x1 = x0 + static_cast<int>(m_viewPort.width() * W);
        const int y1 = y0 + static_cast<int>(m_viewPort.height() * H);
        const int xs[4] = {x0, x0, x1, x1};
        const int ys[4] = {y0, y1, y1, y0};
        float pan = 0, tilt = 0, zoom = 0;
        const int res = m_engine->GetPositionFromInputVideoPolygon(4, xs, ys, static_cast<int>(m_outBuf.width),
                                                                   static_cast<int>(m_outBuf.height), pan, tilt, zoom);
        if (res == 0)
            m_engine->SetPosition(pan, tilt, zoom, 0, 1);
        else
            CLOG_WARN(kImvDewarpTag, "GetPositionFromInputVideoPolygon() failed, res={}/{}", res,
                      IMV_CameraInterface::GetErrorString(res));
    }
    if (taken.positions) {
        if (m_positions.isEmpty()) {
            resetViewPosition();
            positionsChanged = true;
        } else if (m_positions.size() % 3 != 0 || m_positions.size() > 12) {
            CLOG_WARN(kImvDewarpTag, "setPositionWithViewMode(), but invalid viewPosition values, length={}",
                      m_positions.size());
        } else {
            // Three values per view, views counted from 1: six values set views 1 and 2 and leave
            // the others alone. The test above limits the list to the engine's four views.
            for (int k = 0; k < m_positions.size() / 3; ++k) {
                const float pan = static_cast<float>(m_positions[3 * k]);
                const float tilt = static_cast<float>(m_positions[3 * k + 1]);
                const float zoom = static_cast<float>(m_positions[3 * k + 2]);
                CLOG_DEBUG(kImvDewarpTag, "setPositionWithViewMode(), set position, ptz={}/{}/{}, index={}", pan, tilt, zoom,
                           k + 1);
                m_engine->SetPosition(pan, tilt, zoom, 0, k + 1);
            }
        }
    }
    // The unrotated lens picture is the input itself, so it is forwarded without rendering. The
    // test sits below the mode, view port and position handling to keep the engine up to date for
    // the next mode; moves taken in this pass are not carried out.
    if (m_viewMode == V_Original && m_rotation == 0.0f) {
        input.unmap();
        emit newVideoFrame(m_frame, m_frameTime, m_frameJpeg);
        return;
    }
    if (taken.tick && m_continuous.moving) {
        const float dt = static_cast<float>(taken.tickSeconds);
        // Mode 1 adds to the current position: speed 30 over 0.033 seconds turns by about 1
        // degree. Zoom is a field of view in degrees, so a positive zoom speed has to be
        // subtracted to magnify.
        m_engine->SetPosition(m_continuous.pan * dt, m_continuous.tilt * dt, -m_continuous.zoom * dt, 1,
                              m_continuous.viewIndex);
        positionsChanged = true;
    }
    bool tick = taken.tick;
    const Absolute& a = taken.absolute;
    if ((a.kind == PointMove || a.kind == AreaMove)
        && !finiteRect(QRectF(a.x, a.y, a.width, a.height))) // a point or area outside every picture
        taken.absolute.kind = NoAbsolute;
    if (taken.absolute.kind == Zoom1x || taken.absolute.kind == PointMove || taken.absolute.kind == AreaMove) {
        startAbsoluteMove(taken.absolute);
        // The first step is made in this same pass, without waiting for the next tick.
        tick = true;
    }
    bool moveActive = false;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        moveActive = m_absoluteActive;
    }
    bool moveEnded = false;
    // Elapsed move time grows in takeRequests on ticks, so a pass without a tick leaves the move
    // where it is.
    if (tick && moveActive) {
        moveEnded = stepAbsoluteMove();
        positionsChanged = true;
    }
    if (taken.absolute.kind == AbsZoom) {
        float pan = 0, tilt = 0, zoom = 0;
        // The wanted zoom is turned into a difference so that relative mode with zero pan and tilt
        // leaves the direction alone: from 100 to 60 adds -40.
        m_engine->GetPosition(pan, tilt, zoom, taken.absolute.viewIndex);
        m_engine->SetPosition(0, 0, taken.absolute.zoom - zoom, 1, taken.absolute.viewIndex);
        positionsChanged = true;
    }

    // A new picture per frame: one still queued to the player is never
    // overwritten.
    VideoOutputFrameSharedPtr picture;
    if (!allocateOutput(picture, static_cast<int>(m_outBuf.width), static_cast<int>(m_outBuf.height))) {
        input.unmap();
        return;
    }
    pointAt(m_outBuf, *picture);
    const int res = m_engine->Update();
    // The rendered picture is about to be handed to the player and may be freed there. The
    // descriptor goes back to the picture this object owns, which also keeps its data address set
    // for the setup test at the top.
    if (m_outPicture)
        pointAt(m_outBuf, *m_outPicture);
    input.unmap();
    if (res != 0) {
        if (m_updateFailures == 0)
            CLOG_WARN(kImvDewarpTag, "Update() failed, res={}/{}", res, IMV_CameraInterface::GetErrorString(res));
        // In an unbroken run of failures the count climbs to 30 and then restarts at 0, so
        // failures 1, 32 and 63 are logged. A success resets it.
        m_updateFailures = m_updateFailures >= kUpdateFailureLogEvery ? 0 : m_updateFailures + 1;
        return;
    }
    m_updateFailures = 0;

    const QSize size(picture->width, picture->height);
    // The QVideoFrame built below takes ownership of the buffer, so it is not deleted here. The
    // picture has to be set first, because the pixel format is then read from the buffer.
    auto* buffer = new CorvaneVideoBuffer();
    buffer->setFrame(picture);
    QVideoFrame out(buffer, size, buffer->pixelFormat());
    emit newVideoFrame(out, m_frameTime, m_frameJpeg);
    if (positionsChanged)
        emitViewPositions();
    if (moveEnded) {
        // Counted after the last picture was emitted, so whoever sees the number rise knows that
        // the final view has already been sent.
        std::lock_guard<std::mutex> lock(m_requestMutex);
        ++m_finishedAbsoluteMoves;
    }
    if (taken.viewPort)
        emitViewPortPolygon();
    logStat(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
}

void ImvDewarp::logStat(int64_t elapsedMs)
{
    // The logger is null when none is registered under this name. The totals below are kept
    // regardless.
    auto stat = spdlog::get("stat");
    if (elapsedMs > kSlowRenderMs && stat)
        stat->info("{}Too much time to IMV::Update(), MediaName={}, elapsed={}, videoMsec={}", kImvDewarpTag,
                   m_mediaName.toStdString(), elapsedMs, m_frameTime);
    ++m_statCount;
    m_statTotalMs += elapsedMs;
    m_statMaxMs = std::max(m_statMaxMs, elapsedMs);
    // At 30 frames a second this is a summary about every 10 seconds with debug logging and about
    // once a minute without.
    const int period = stat && stat->should_log(spdlog::level::debug) ? 300 : 1800;
    if (m_statCount >= period) {
        if (stat)
            stat->info("{}{} frames avg elapsed MediaName={}, AVG={:.2f} / MAX={} ms, RES={}x{}/OUT={}x{}", kImvDewarpTag,
                       m_statCount, m_mediaName.toStdString(), double(m_statTotalMs) / m_statCount, m_statMaxMs,
                       m_inBuf.width, m_inBuf.height, m_outBuf.width, m_outBuf.height);
        m_statCount = 0;
        m_statTotalMs = 0;
        m_statMaxMs = 0;
    }
}

// Such lenses get a new engine when the input size changes, and repeated attempts when setup
// fails.
bool ImvDewarp::fullResetup() const
{
    bool mark = false;
    lensCodeOf(m_lensType, &mark);
    return mark;
}

// The original view is a perspective view too; what makes it show the lens picture is the field of
// view of 180 set in resetViewPosition.
int ImvDewarp::viewTypeOf(int viewMode) const
{
    return viewMode == V_Quad ? IMV_CameraInterface::QuadView
        : viewMode == V_Panorama ? IMV_CameraInterface::PanoramaView
                                 : IMV_CameraInterface::PerspectiveView;
}

// The output has the same layout as the input, since the engine is given one colour format for
// both. Depends on m_setupFormat, which must be current.
bool ImvDewarp::allocateOutput(VideoOutputFrameSharedPtr& picture, int width, int height) const
{
    const int format = m_setupFormat == QVideoFrame::Format_NV12 ? AV_PIX_FMT_NV12
        : m_setupFormat == QVideoFrame::Format_BGRA32            ? AV_PIX_FMT_BGRA
                                                                 : AV_PIX_FMT_YUV420P;
    picture = VideoOutputFrame::allocate(width, height, format);
    return picture != nullptr;
}

// Copies bare addresses without holding the picture, so the caller has to keep it alive for as
// long as the descriptor is used.
void ImvDewarp::pointAt(IMV_Buffer& buffer, const VideoOutputFrame& picture) const
{
    buffer.data = picture.planes[0];
    for (size_t p = 0; p < 4; ++p) {
        buffer.planes[p] = picture.planes[p];
        buffer.pitches[p] = picture.lineSizes[p];
    }
}

void ImvDewarp::reset(const QVideoFrame& given)
{
    CLOG_DEBUG(kImvDewarpTag, "reset() entered");
    // A new engine knows nothing of the old lens, views or limits, so everything below has to be
    // set again.
    m_engine = std::make_unique<IMV_CameraInterface>();
    QVideoFrame frame = given;
    const int W = frame.width(), H = frame.height();
    m_inBuf = IMV_Buffer{};
    m_inBuf.width = m_inBuf.frameWidth = static_cast<unsigned long>(std::max(W, 0));
    m_inBuf.height = m_inBuf.frameHeight = static_cast<unsigned long>(std::max(H, 0));
    if (frame.map(QAbstractVideoBuffer::ReadOnly)) {
        m_inBuf.data = frame.bits(0);
        for (int p = 0; p < 4; ++p) {
            m_inBuf.planes[static_cast<size_t>(p)] = p < frame.planeCount() ? frame.bits(p) : nullptr;
            m_inBuf.pitches[static_cast<size_t>(p)] = p < frame.planeCount() ? frame.bytesPerLine(p) : 0;
        }
        frame.unmap();
    }
    int ow = 0, oh = 0;
    calculateOutSize(W, H, m_displayWidth, m_displayHeight, m_screenRatio, m_viewMode, m_location, ow, oh);
    CLOG_DEBUG(kImvDewarpTag, "calculateOutSize(), mediaName={}, input={}/{}, output={}/{}, m_out={}/{}, screenRatio={}",
               m_mediaName.toStdString(), W, H, m_displayWidth, m_displayHeight, ow, oh, m_screenRatio);
    m_outBuf = IMV_Buffer{};
    m_outBuf.width = m_outBuf.frameWidth = static_cast<unsigned long>(std::max(ow, 0));
    m_outBuf.height = m_outBuf.frameHeight = static_cast<unsigned long>(std::max(oh, 0));
    // Must be set before allocateOutput, which picks the picture format from it. loopTask later
    // compares it with incoming frames to notice a format change.
    m_setupFormat = frame.pixelFormat();
    m_outPicture.reset();
    if (ow > 0 && oh > 0 && allocateOutput(m_outPicture, ow, oh))
        pointAt(m_outBuf, *m_outPicture);

    const char* code = lensCodeOf(m_lensType);
    const int lensRes = m_engine->SetLens(code);
    CLOG_INFO(kImvDewarpTag, "setLensType(), type={}, ret={}", m_lensType.toStdString(), lensRes);
    setThreadCount(W);

    const unsigned long colorFormat = m_setupFormat == QVideoFrame::Format_NV12 ? IMV_CameraInterface::Nv12
        : m_setupFormat == QVideoFrame::Format_BGRA32 ? IMV_CameraInterface::Bgra32
                                                      : IMV_CameraInterface::Yuv420Planar;
    // A location that is none of the three is treated as a ceiling mount.
    const unsigned long position = m_location == L_Ceiling ? IMV_CameraInterface::CeilingMount
        : m_location == L_Wall                              ? IMV_CameraInterface::WallMount
        : m_location == L_Ground                            ? IMV_CameraInterface::GroundMount
                                                            : IMV_CameraInterface::CeilingMount;
    // Pictures other than NV12, BGRA and planar 4:2:0 are not dewarped: a
    // packed or 4:2:2 picture handed over as planar 4:2:0 would be read past
    // its end.
    const bool knownLayout = m_setupFormat == QVideoFrame::Format_NV12 || m_setupFormat == QVideoFrame::Format_BGRA32
        || m_setupFormat == QVideoFrame::Format_YUV420P;
    // Used for the first attempt and the retries alike, so an unknown layout never reaches the
    // engine, even though colorFormat falls back to planar for it.
    auto setVideoParams = [&] {
        if (!knownLayout)
            return static_cast<int>(IMV_CameraInterface::UnsupportedColorFormat);
        return m_engine->SetVideoParams(&m_inBuf, &m_outBuf, colorFormat,
                                        static_cast<unsigned long>(viewTypeOf(m_viewMode)), position);
    };
    int result = setVideoParams();
    if (result != 0) {
        if (result != kNotLoggedSetupResult)
            CLOG_WARN(kImvDewarpTag, "SetVideoParams() failed, mediaName={}, Resolution={}x{}, RPL={}, result={}/{}",
                      m_mediaName.toStdString(), W, H, code, result, IMV_CameraInterface::GetErrorString(result));
        if (fullResetup()) {
            // The attempts follow each other without a pause and end at the first success, so they
            // hold up the loop just for as long as the calls take.
            for (int retry = 1; retry <= kFullResetupRetries && result != 0; ++retry) {
                result = setVideoParams();
                CLOG_WARN(kImvDewarpTag, "SetVideoParams() retry {}, result={}/{}", retry, result,
                          IMV_CameraInterface::GetErrorString(result));
            }
        }
    }
    if (result == 0) {
        CLOG_INFO(kImvDewarpTag, "SetVideoParams(), mediaName={}, Resolution={}x{}, Ouput={}x{}, RPL={}",
                  m_mediaName.toStdString(), W, H, ow, oh, code);
        // The upper limit has to stay at 180, because the original view and the zoom 1x move ask
        // for that field of view.
        m_engine->SetZoomLimits(20.0f, 180.0f);
        unsigned char markers[128];
        std::memset(markers, 0, sizeof(markers));
        int markerSize = 0;
        const int markerRes = m_engine->GetMarkersInfo("RPL", markers, &markerSize);
        if (markerRes != 0) {
            m_engine->SetPrivateSTG("marks_disable");
            CLOG_DEBUG(kImvDewarpTag, "SetVideoParams(), marks_diable!, mediaName={}, res={}/{}", m_mediaName.toStdString(),
                       markerRes, IMV_CameraInterface::GetErrorString(markerRes));
        }
        unsigned long navigation = 0;
        m_engine->GetNavigationType(navigation);
        CLOG_DEBUG(kImvDewarpTag, "ImvDewarp::reset() navigationType:{}", navigation);
        // Adds one bit to the type just read, so the other bits keep their values.
        m_engine->SetNavigationType(navigation | 0x10000);
        float pan = 0, tilt = 0, roll = 0;
        if (m_engine->GetCameraRotation(pan, tilt, roll) == 0)
            m_engine->SetCameraRotation(pan, tilt, m_rotation);
        m_engine->SetFiltering(2);
        resetViewPosition();
    } else {
        // With no data address in the descriptors, the next pass that has a frame calls reset
        // again. Setup is therefore retried until it works, and setupResult is emitted for each
        // attempt.
        m_inBuf = IMV_Buffer{};
        m_outBuf = IMV_Buffer{};
    }
    m_setupResultCode = result;
    emit setupResult(result);
}

void ImvDewarp::resetOutputVideoParam()
{
    // Called after a change of display size, input size or view mode. When the rounded size is
    // unchanged it returns before allocating, which spares the engine a new output setup.
    int ow = 0, oh = 0;
    calculateOutSize(static_cast<int>(m_inBuf.width), static_cast<int>(m_inBuf.height), m_displayWidth,
                     m_displayHeight, m_screenRatio, m_viewMode, m_location, ow, oh);
    if (m_outBuf.data && static_cast<int>(m_outBuf.width) == ow && static_cast<int>(m_outBuf.height) == oh) {
        CLOG_DEBUG(kImvDewarpTag, "resetOutputVideoParam() no need to reset output video param. skip, width={}, height={}", ow,
                   oh);
        return;
    }
    VideoOutputFrameSharedPtr picture;
    if (ow <= 0 || oh <= 0 || !allocateOutput(picture, ow, oh)) {
        CLOG_WARN(kImvDewarpTag, "SetOutputVideoParams() failed, res={}/{}", int(IMV_CameraInterface::InvalidBuffer),
                  IMV_CameraInterface::GetErrorString(IMV_CameraInterface::InvalidBuffer));
        return;
    }
    IMV_Buffer next{};
    next.width = next.frameWidth = static_cast<unsigned long>(ow);
    next.height = next.frameHeight = static_cast<unsigned long>(oh);
    pointAt(next, *picture);
    // The engine keeps the address of the descriptor it is given, so it must get the member and
    // not the local copy. The old contents are saved to be put back if the engine refuses the new
    // size.
    const IMV_Buffer previous = m_outBuf;
    m_outBuf = next;
    const int res = m_engine->SetOutputVideoParams(&m_outBuf);
    if (res != 0) {
        m_outBuf = previous;
        CLOG_WARN(kImvDewarpTag, "SetOutputVideoParams() failed, res={}/{}", res, IMV_CameraInterface::GetErrorString(res));
        return;
    }
    // Replaced just after success: until then the previous descriptor still points into the old
    // picture, which must stay alive.
    m_outPicture = picture;
    CLOG_INFO(kImvDewarpTag, "SetOutputVideoParams() success, mediaName={}, size={}/{}", m_mediaName.toStdString(), ow, oh);
}

void ImvDewarp::setThreadCount(int width)
{
    // One thread per 960 pixels of width, from 1 to 8: 640 gives 1, 2048 gives 2 and 7680 or more
    // gives 8.
    const int count = std::clamp(width / 960, 1, 8);
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        // Wider inputs take longer to render, so their moves advance about 25 times a second where
        // smaller ones manage about 30.
        m_animationIntervalUs = width <= 2048 ? 33000 : 40000;
    }
    const int res = m_engine->SetThreadCount(count);
    CLOG_DEBUG(kImvDewarpTag, "setThreadCount(), mediaName={}, threadCount={}, res={}", m_mediaName.toStdString(), count, res);
}

void ImvDewarp::resetViewPosition()
{
    CLOG_DEBUG(kImvDewarpTag, "resetViewPosition(), mediaName={} location={}", m_mediaName.toStdString(), m_location);
    // Looks along the optical axis: straight down from a ceiling, straight up from the ground,
    // level from a wall.
    const float tilt = m_location == L_Ceiling ? 90.f : m_location == L_Wall ? 0.f : m_location == L_Ground ? -90.f : 0.f;
    if (m_viewMode == V_Quad) {
        if (m_location == L_Wall) {
            // Pan and tilt per view, in the order of the 2 x 2 grid: the upper row looks 30
            // degrees up, the lower row 30 degrees down, and the columns 30 degrees to either
            // side.
            const float pt[4][2] = {{-30, 30}, {30, 30}, {-30, -30}, {30, -30}};
            for (int v = 0; v < 4; ++v)
                m_engine->SetPosition(pt[v][0], pt[v][1], 100, 0, v + 1);
        } else {
            // All four views share the tilt along the axis and differ in pan by quarter turns. The
            // ground order swaps the upper and lower pairs of the ceiling order.
            const float ceiling[4] = {-45, 45, -135, 135};
            const float ground[4] = {-135, 135, -45, 45};
            const float* pans = m_location == L_Ceiling ? ceiling : ground;
            for (int v = 0; v < 4; ++v)
                m_engine->SetPosition(pans[v], tilt, 100, 0, v + 1);
        }
    } else if (m_viewMode == V_Original) {
        m_engine->SetPosition(0, tilt, 180, 0, 1);
    } else {
        m_engine->SetPosition(0, tilt, 100, 0, 1);
    }
}

void ImvDewarp::setCameraRotationRoll()
{
    float pan = 0, tilt = 0, roll = 0;
    // Pan and tilt are read and written back unchanged, so just the roll is replaced.
    int res = m_engine->GetCameraRotation(pan, tilt, roll);
    if (res == 0)
        res = m_engine->SetCameraRotation(pan, tilt, m_rotation);
    if (res != 0)
        CLOG_WARN(kImvDewarpTag, "setCameraRotationRoll() failed, mediaName={},result={}/{}", m_mediaName.toStdString(), res,
                  IMV_CameraInterface::GetErrorString(res));
}

namespace {

// Brings an angle into lo..hi; both ends count as inside. In -180..180, 190 gives a remainder of
// 10 and becomes -170, while -190 gives -10, is lifted to 350 and becomes 170.
float wrap(float v, float lo, float hi)
{
    if (v < lo || v > hi) {
        v = std::fmod(v - lo, hi - lo);
        if (v < 0)
            v += hi - lo;
        v += lo;
    }
    return v;
}

} // namespace

void ImvDewarp::startAbsoluteMove(const Absolute& request)
{
    {
        // Restarts the clocks so that time from before the request is not counted. A request
        // during a running move replaces it and starts from the position the view has reached.
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_accumulatedUs = 0;
        m_lastTick = Clock::now();
        m_absoluteActive = true;
        m_absoluteElapsedUs = 0;
    }
    m_moveDurationUs = kAbsoluteMoveUs;
    m_moveView = request.viewIndex;
    m_engine->GetPosition(m_startPan, m_startTilt, m_startZoom, m_moveView);
    // stepAbsoluteMove works out the same four bounds; both places must agree, or the steps would
    // wrap differently from the target.
    const float panLo = m_location == L_Wall ? -90.f : -180.f;
    const float panHi = m_location == L_Wall ? 90.f : 180.f;
    const float tiltLo = m_location == L_Ceiling ? 0.f : -90.f;
    const float tiltHi = m_location == L_Ground ? 0.f : 90.f;
    const int Wo = static_cast<int>(m_outBuf.width), Ho = static_cast<int>(m_outBuf.height);
    if (request.kind == Zoom1x) {
        m_targetPan = 0;
        m_targetTilt = 0;
        m_targetZoom = 180;
    } else if (request.kind == PointMove) {
        const int x = static_cast<int>(request.x * Wo);
        const int y = static_cast<int>(request.y * Ho);
        // Preset to the start position because the result code is merely logged: if the engine
        // leaves these values untouched, the move stays where it began.
        float pan = m_startPan, tilt = m_startTilt;
        const int res = m_engine->GetPositionFromOutputVideoPoint(x, y, pan, tilt);
        CLOG_DEBUG(kImvDewarpTag, "GetPositionFromOutputVideoPoint(), pointX={}, pointY={}, pan={}, tilt={}, res={}", x, y, pan,
                   tilt, res);
        m_targetPan = wrap(pan, panLo, panHi);
        m_targetTilt = wrap(tilt, tiltLo, tiltHi);
        m_targetZoom = m_startZoom;
        // On a ceiling a click in the upper half can lead far toward the horizon. If the target is
        // below 45, the tilt is held and just the pan follows: from tilt 80, a click at y 0.2 that
        // gives 30 keeps 80. The ground case below mirrors this.
        if (m_location == L_Ceiling && request.y < 0.5f && m_targetTilt < 45)
            m_targetTilt = m_startTilt;
        if (m_location == L_Ground && request.y > 0.5f && m_targetTilt > -45)
            m_targetTilt = m_startTilt;
    } else {
        // The area is given in fractions of the whole output picture and becomes four corners in
        // pixels; the engine derives direction and field of view from them.
        const int x0 = static_cast<int>(request.x * Wo);
        const int y0 = static_cast<int>(request.y * Ho);
        const int x1 = x0 + static_cast<int>(request.width * Wo);
        const int y1 = y0 + static_cast<int>(request.height * Ho);
        const int xs[4] = {x0, x0, x1, x1};
        const int ys[4] = {y0, y1, y1, y0};
        float pan = m_startPan, tilt = m_startTilt, zoom = m_startZoom;
        const int res = m_engine->GetPositionFromOutputVideoPolygon(4, xs, ys, pan, tilt, zoom);
        CLOG_DEBUG(kImvDewarpTag, "GetPositionFromOutputVideoPolygon(), pan={}, tilt={}, zoom={}, res={}", pan, tilt, zoom, res);
        m_targetPan = wrap(pan, panLo, panHi);
        m_targetTilt = wrap(tilt, tiltLo, tiltHi);
        m_targetZoom = zoom;
    }
    // Steps are taken along these differences and not toward the target directly, which lets a
    // ceiling or ground pan cross 180 the short way. Tilt ranges are too narrow for that and keep
    // the plain distance.
    m_diffPan = calcuateDistance(m_startPan, m_targetPan, panLo, panHi);
    m_diffTilt = calcuateDistance(m_startTilt, m_targetTilt, tiltLo, tiltHi);
    m_diffZoom = m_targetZoom - m_startZoom;
    CLOG_DEBUG(kImvDewarpTag, "PTZ absolute position param, from={}/{}/{}, to={}/{}/{}, diff={}/{}/{}", m_startPan, m_startTilt,
               m_startZoom, m_targetPan, m_targetTilt, m_targetZoom, m_diffPan, m_diffTilt, m_diffZoom);
}

bool ImvDewarp::stepAbsoluteMove()
{
    // Places the view by elapsed time and not by step count, so late ticks make larger steps and
    // the move still ends on time. Returns true once, when the target has been set.
    int64_t elapsed = 0;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        elapsed = m_absoluteElapsedUs;
    }
    const float panLo = m_location == L_Wall ? -90.f : -180.f;
    const float panHi = m_location == L_Wall ? 90.f : 180.f;
    const float tiltLo = m_location == L_Ceiling ? 0.f : -90.f;
    const float tiltHi = m_location == L_Ground ? 0.f : 90.f;
    if (m_moveDurationUs > 0 && elapsed < m_moveDurationUs) {
        // Linear share of the way. From pan 170 with a difference of 20, 99000 of 300000
        // microseconds give 176.6; at 198000 the sum is 183.2, which wraps to -176.8.
        const float r = static_cast<float>(std::max<int64_t>(elapsed, 1)) / static_cast<float>(m_moveDurationUs);
        const float pan = wrap(m_startPan + r * m_diffPan, panLo, panHi);
        const float tilt = wrap(m_startTilt + r * m_diffTilt, tiltLo, tiltHi);
        const float zoom = m_startZoom + r * m_diffZoom;
        m_engine->SetPosition(pan, tilt, zoom, 0, m_moveView);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        // Cleared before the final position is set, so takeRequests stops ticking for this move.
        // The exact target is then used, free of rounding from the steps.
        m_absoluteActive = false;
    }
    const int view = m_moveView;
    m_moveView = 1;
    m_engine->SetPosition(m_targetPan, m_targetTilt, m_targetZoom, 0, view);
    return true;
}

// Goes from an output pixel to a direction and from there to an input pixel. outside tells a point
// the lens does not see from other failures, so that viewPortPoint knows when a substitute is
// worthwhile. The coordinates are meaningful just when true is returned.
bool ImvDewarp::lookUpOutputPoint(int x, int y, double& ix, double& iy, bool& outside) const
{
    float pan = 0, tilt = 0;
    int px = 0, py = 0;
    int res = m_engine->GetPositionFromOutputVideoPoint(x, y, pan, tilt);
    if (res == IMV_CameraInterface::Ok)
        res = m_engine->GetInputVideoPointFromPosition(pan, tilt, px, py);
    outside = res == IMV_CameraInterface::PositionOutside;
    ix = px;
    iy = py;
    return res == IMV_CameraInterface::Ok;
}

bool ImvDewarp::viewPortPoint(int x, int y, int cx, int cy, double& ix, double& iy) const
{
    bool outside = false;
    if (lookUpOutputPoint(x, y, ix, iy, outside))
        return true;
    if (!outside)
        return false;
    // The point sees past the lens (or past what the view can show): walk
    // back along the line to the view's centre and take the last point that
    // still sees the lens, which lies on the lens circle. Without the
    // engine's answer an outline point would fall onto the view's centre and
    // the outline would draw as a star.
    double lx = 0, ly = 0;
    bool centreOutside = false;
    if (lookUpOutputPoint(cx, cy, lx, ly, centreOutside)) {
        // inside is a fraction of the line known to see the lens and beyond one known not to; each
        // round tests the middle and moves one of them. After 16 halvings the gap is 1/65536 of
        // the line, well under a pixel, and lx and ly hold the last point that was seen.
        double inside = 0, beyond = 1;
        for (int step = 0; step < 16; ++step) {
            const double mid = (inside + beyond) / 2;
            const int mx = static_cast<int>(std::lround(cx + mid * (x - cx)));
            const int my = static_cast<int>(std::lround(cy + mid * (y - cy)));
            double qx = 0, qy = 0;
            bool qOutside = false;
            if (lookUpOutputPoint(mx, my, qx, qy, qOutside)) {
                inside = mid;
                lx = qx;
                ly = qy;
            } else {
                beyond = mid;
            }
        }
        ix = lx;
        iy = ly;
        return true;
    }
    // The view's centre itself lies outside the lens: the nearest point of
    // the lens circle in the direction of the point.
    float pan = 0, tilt = 0;
    // An answer of PositionOutside is accepted here, since it still comes with a point in the
    // right direction, which is then pulled onto the circle.
    int px = 0, py = 0;
    if (m_engine->GetPositionFromOutputVideoPoint(x, y, pan, tilt) != IMV_CameraInterface::Ok)
        return false;
    const int res = m_engine->GetInputVideoPointFromPosition(pan, tilt, px, py);
    if (res != IMV_CameraInterface::Ok && res != IMV_CameraInterface::PositionOutside)
        return false;
    // The circle is the largest one centred in the input frame. For 2048x2048 the radius and
    // centre are 1024, so a point at x 2300 on the middle row lies 1276 out, is scaled by about
    // 0.80 and lands at 2048. Points already inside keep their place.
    const double radius = std::min(m_inBuf.frameWidth, m_inBuf.frameHeight) / 2.0;
    const double ox = m_inBuf.frameX + m_inBuf.frameWidth / 2.0, oy = m_inBuf.frameY + m_inBuf.frameHeight / 2.0;
    const double r = std::hypot(px - ox, py - oy);
    const double scale = r > radius && r > 0 ? radius / r : 1.0;
    ix = ox + (px - ox) * scale;
    iy = oy + (py - oy) * scale;
    return true;
}

void ImvDewarp::emitViewPortPolygon()
{
    const int Wo = static_cast<int>(m_outBuf.width), Ho = static_cast<int>(m_outBuf.height);
    const double W = m_inBuf.width, H = m_inBuf.height;
    if (Wo <= 0 || Ho <= 0 || W <= 0 || H <= 0)
        return;
    // The outline has 16 points, clockwise from the top left, four per edge. An edge starts at its
    // corner and leaves its end to the next: 1280 wide, the top edge gives 0, 320, 640 and 960,
    // and the right edge starts at 1279.
    const int qw = Wo / 4, qh = Ho / 4;
    // Each point walks back toward the centre of the view it lies in.
    const bool quad = m_viewMode == V_Quad;
    const int vw = quad ? std::max(1, Wo / 2) : Wo, vh = quad ? std::max(1, Ho / 2) : Ho;
    QVector<qreal> values;
    values.reserve(32);
    bool complete = true;
    auto add = [&](int x, int y) {
        // Finds the grid cell of the point and that cell's centre. In a 1280x720 quad picture, x
        // 960 on the top edge lies in column 1, so the centre is 960, 180. Otherwise the column
        // and row stay 0 and the centre is that of the whole picture.
        const int col = std::min(x / vw, quad ? 1 : 0), row = std::min(y / vh, quad ? 1 : 0);
        const int cx = std::min(col * vw + vw / 2, Wo - 1), cy = std::min(row * vh + vh / 2, Ho - 1);
        double ix = 0, iy = 0;
        if (!viewPortPoint(x, y, cx, cy, ix, iy))
            complete = false;
        values << ix / W << iy / H;
    };
    for (int k = 0; k < 4; ++k)
        add(k * qw, 0);
    for (int k = 0; k < 4; ++k)
        add(Wo - 1, k * qh);
    for (int k = 0; k < 4; ++k)
        add((Wo - 1) - k * qw, Ho - 1);
    for (int k = 0; k < 4; ++k)
        add(0, (Ho - 1) - k * qh);
    // An engine that is not set up has no outline to give: keep the last one.
    if (!complete) {
        CLOG_DEBUG(kImvDewarpTag, "emitViewPortPolygon() skipped, MediaName={}", m_mediaName.toStdString());
        return;
    }
    emit fisheyeViewPortChanged(values);
}

int ImvDewarp::finishedAbsoluteMoves() const
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    return m_finishedAbsoluteMoves;
}

void ImvDewarp::emitViewPositions()
{
    // Sends pan, tilt and zoom per view in the layout setViewPosition accepts, so a receiver can
    // store the list and send it back later.
    const int views = m_viewMode == V_Quad ? 4 : 1;
    QVector<qreal> values;
    for (int v = 1; v <= views; ++v) {
        float pan = 0, tilt = 0, zoom = 0;
        m_engine->GetPosition(pan, tilt, zoom, v);
        values << pan << tilt << zoom;
    }
    emit fisheyeViewPositionChanged(values);
}

} // namespace Corvane::Media
