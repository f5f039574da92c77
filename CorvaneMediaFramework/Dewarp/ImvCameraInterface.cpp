/*
 * Flattens the picture of an equidistant fisheye lens into one view, four views or a panorama, and
 * converts positions between the two pictures. For each output pixel, viewAt finds the view,
 * outputDirection the world direction and inputPointOf the source point; buildTables stores these
 * points and Update remaps the planes through them. Setters that change the mapping mark the
 * tables dirty, and the next Update rebuilds them. SetVideoParams has to come before positions and
 * Update, which answer NotSetUp without buffers. Buffer descriptors are kept by pointer and read
 * again at each Update, so they must outlive their use here.
 */
#include "Dewarp/ImvCameraInterface.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Corvane::Media {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
// A perspective view cannot show 180 degrees: wider ones show the lens
// picture itself (an equidistant view around the view's direction).
constexpr double kPerspectiveLimit = 179.5;
// Views between 170 and 179.5 degrees are drawn as 170, because the tangent of half the angle runs
// away near 90: tan(85) is already about 11.4.
constexpr double kPerspectiveMax = 170.0;
// The part of the lens a ceiling or ground panorama shows, from the horizon
// towards the optical axis.
constexpr double kPanoramaSpan = 75.0;
constexpr int kMinFov = 120;
constexpr int kMaxFov = 220;

// fmod keeps the sign of its first argument, hence the correction: -190 in -180..180 gives
// fmod(-10, 360) = -10, then 350, then 170. Both ends stay as they are, so 180 isn't turned into
// -180.
double wrapInto(double v, double lo, double hi)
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

IMV_CameraInterface::IMV_CameraInterface() = default;
IMV_CameraInterface::~IMV_CameraInterface() = default;

const char* IMV_CameraInterface::GetErrorString(int result)
{
    switch (result) {
    case Ok: return "success";
    case InvalidArgument: return "invalid argument";
    case NotSetUp: return "video parameters not set";
    case InvalidBuffer: return "invalid picture descriptor";
    case UnsupportedColorFormat: return "unsupported colour format";
    case MarkersUnavailable: return "lens markers unavailable";
    case UnknownLens: return "unknown lens code";
    case UnknownSetting: return "unknown private setting";
    case PositionOutside: return "position outside the lens";
    case ResolutionTooSmall: return "input resolution too small";
    default: return "unknown error";
    }
}

// The assignment follows all checks, so a bad code leaves the former lens in force. E185A gives
// 185; E119A and E221A fall outside 120 to 220 and are refused.
int IMV_CameraInterface::SetLens(const char* lensCode)
{
    // "E<fov>A": an equidistant lens of the given field of view.
    if (!lensCode || std::strlen(lensCode) != 5 || lensCode[0] != 'E' || lensCode[4] != 'A')
        return UnknownLens;
    int fov = 0;
    for (int i = 1; i < 4; ++i) {
        if (lensCode[i] < '0' || lensCode[i] > '9')
            return UnknownLens;
        fov = fov * 10 + (lensCode[i] - '0');
    }
    if (fov < kMinFov || fov > kMaxFov)
        return UnknownLens;
    m_lensFov = fov;
    m_lensSet = true;
    m_tablesDirty = true;
    return Ok;
}

// The limit of 16384 per side keeps later int arithmetic in range: even 4 * 16384 * 16384 is 2^30.
// The frame rectangle holds the lens picture; an empty one would give a radius of 0, which
// directionOfInput divides by.
bool IMV_CameraInterface::validBuffer(const IMV_Buffer& b)
{
    if (!b.data || b.width == 0 || b.height == 0 || b.width > 16384 || b.height > 16384)
        return false;
    if (b.frameX + b.frameWidth > b.width || b.frameY + b.frameHeight > b.height || b.frameWidth == 0
        || b.frameHeight == 0)
        return false;
    return true;
}

int IMV_CameraInterface::SetVideoParams(IMV_Buffer* input, IMV_Buffer* output, unsigned long colorFormat,
                                        unsigned long viewType, unsigned long cameraPosition)
{
    if (!input || !output || viewType > PanoramaView || cameraPosition > GroundMount)
        return InvalidArgument;
    if (colorFormat != Yuv420Planar && colorFormat != Nv12 && colorFormat != Bgra32)
        return UnsupportedColorFormat;
    if (!validBuffer(*input) || !validBuffer(*output))
        return InvalidBuffer;
    if (input->width < kMinimumSide || input->height < kMinimumSide)
        return ResolutionTooSmall;
    m_inputPtr = input;
    m_outputPtr = output;
    m_colorFormat = colorFormat;
    m_viewType = viewType;
    m_cameraPosition = cameraPosition;
    // Points the views along the optical axis: tilt 90 is straight down for a ceiling camera, -90
    // straight up for a ground camera, 0 straight ahead for a wall camera. Earlier positions are
    // lost here, while the input and output setters below keep them.
    for (View& view : m_views)
        view = View{0, cameraPosition == CeilingMount ? 90.f : cameraPosition == GroundMount ? -90.f : 0.f, 100};
    m_tablesDirty = true;
    return Ok;
}

// Also needed when only the frame rectangle in the descriptor changes: Update notices a new width
// or height by itself, but not a moved frame.
int IMV_CameraInterface::SetInputVideoParams(IMV_Buffer* input)
{
    if (!m_inputPtr)
        return NotSetUp;
    if (!input || !validBuffer(*input))
        return InvalidBuffer;
    if (input->width < kMinimumSide || input->height < kMinimumSide)
        return ResolutionTooSmall;
    m_inputPtr = input;
    m_tablesDirty = true;
    return Ok;
}

int IMV_CameraInterface::SetOutputVideoParams(IMV_Buffer* output)
{
    if (!m_outputPtr)
        return NotSetUp;
    if (!output || !validBuffer(*output))
        return InvalidBuffer;
    m_outputPtr = output;
    m_tablesDirty = true;
    return Ok;
}

int IMV_CameraInterface::SetThreadCount(int count)
{
    if (count < 1 || count > 64)
        return InvalidArgument;
    m_threadCount = count;
    return Ok;
}

int IMV_CameraInterface::SetZoomLimits(float minimum, float maximum)
{
    // The negated comparisons also refuse NaN. Stored views are brought into the new limits at
    // once: zoom 100 with limits 20 to 90 becomes 90.
    if (!(minimum > 0) || !(maximum <= 180) || minimum > maximum)
        return InvalidArgument;
    m_zoomMin = minimum;
    m_zoomMax = maximum;
    for (View& view : m_views)
        normalise(view);
    m_tablesDirty = true;
    return Ok;
}

int IMV_CameraInterface::GetMarkersInfo(const char* name, unsigned char* buffer, int* size)
{
    if (!name || !buffer)
        return InvalidArgument;
    if (size)
        *size = 0;
    return MarkersUnavailable;
}

int IMV_CameraInterface::SetPrivateSTG(const char* setting)
{
    if (!setting || std::strcmp(setting, "marks_disable") != 0)
        return UnknownSetting;
    m_marksDisabled = true;
    return Ok;
}

int IMV_CameraInterface::GetNavigationType(unsigned long& type) const
{
    type = m_navigationType;
    return Ok;
}

int IMV_CameraInterface::SetNavigationType(unsigned long type)
{
    m_navigationType = type;
    return Ok;
}

int IMV_CameraInterface::GetCameraRotation(float& pan, float& tilt, float& roll) const
{
    pan = m_rotationPan;
    tilt = m_rotationTilt;
    roll = m_rotationRoll;
    return Ok;
}

int IMV_CameraInterface::SetCameraRotation(float pan, float tilt, float roll)
{
    if (!std::isfinite(pan) || !std::isfinite(tilt) || !std::isfinite(roll))
        return InvalidArgument;
    m_rotationPan = pan;
    m_rotationTilt = tilt;
    m_rotationRoll = static_cast<float>(wrapInto(roll, -180, 180));
    m_tablesDirty = true;
    return Ok;
}

int IMV_CameraInterface::SetFiltering(int level)
{
    if (level < 0 || level > 3)
        return InvalidArgument;
    // Tables hold coordinates, not weights, so a new level needs no rebuild. Level 0 picks the
    // nearest pixel, 1 to 3 interpolate linearly.
    m_filtering = level;
    return Ok;
}

int IMV_CameraInterface::SetViewType(unsigned long viewType)
{
    if (viewType > PanoramaView)
        return InvalidArgument;
    if (!m_inputPtr)
        return NotSetUp;
    m_viewType = viewType;
    m_tablesDirty = true;
    return Ok;
}

// Converts both ways, since a second negation restores the value: tilt 90 of a ceiling camera is
// elevation -90, and the reverse.
double IMV_CameraInterface::elevationOf(double tilt) const
{
    // A ceiling camera's tilt counts down from the horizon towards the
    // floor below it, a ground camera's (negative) up towards the sky.
    return m_cameraPosition == WallMount ? tilt : -tilt;
}

double IMV_CameraInterface::panMin() const { return m_cameraPosition == WallMount ? -90 : -180; }
double IMV_CameraInterface::panMax() const { return m_cameraPosition == WallMount ? 90 : 180; }
double IMV_CameraInterface::tiltMin() const { return m_cameraPosition == CeilingMount ? 0 : -90; }
double IMV_CameraInterface::tiltMax() const { return m_cameraPosition == GroundMount ? 0 : 90; }

// Pan 170 moved by 20 wraps to -170 under a ceiling, but pan 80 moved by 20 stops at 90 on a wall.
void IMV_CameraInterface::normalise(View& view) const
{
    if (m_cameraPosition == WallMount)
        view.pan = static_cast<float>(std::clamp<double>(view.pan, panMin(), panMax()));
    else
        view.pan = static_cast<float>(wrapInto(view.pan, -180, 180));
    view.tilt = static_cast<float>(std::clamp<double>(view.tilt, tiltMin(), tiltMax()));
    view.zoom = std::clamp(view.zoom, m_zoomMin, m_zoomMax);
}

// Views are numbered from 1. Mode 0 sets the position, mode 1 adds to it. Limits apply before the
// comparison, so pushing against one, such as tilt 90 plus 5, changes nothing and spares a table
// rebuild.
int IMV_CameraInterface::SetPosition(float pan, float tilt, float zoom, int mode, int view)
{
    if (view < 1 || view > kViewCount || (mode != 0 && mode != 1) || !std::isfinite(pan) || !std::isfinite(tilt)
        || !std::isfinite(zoom))
        return InvalidArgument;
    if (!m_inputPtr)
        return NotSetUp;
    View& v = m_views[view - 1];
    View next = mode == 0 ? View{pan, tilt, zoom} : View{v.pan + pan, v.tilt + tilt, v.zoom + zoom};
    normalise(next);
    if (next.pan != v.pan || next.tilt != v.tilt || next.zoom != v.zoom) {
        v = next;
        m_tablesDirty = true;
    }
    return Ok;
}

int IMV_CameraInterface::GetPosition(float& pan, float& tilt, float& zoom, int view) const
{
    if (view < 1 || view > kViewCount)
        return InvalidArgument;
    if (!m_inputPtr)
        return NotSetUp;
    pan = m_views[view - 1].pan;
    tilt = m_views[view - 1].tilt;
    zoom = m_views[view - 1].zoom;
    return Ok;
}

// Takes elevation, positive upwards, not a mount's own tilt. Pan 0 and tilt 0 give (0, 0, 1), pan
// 90 gives (1, 0, 0); the result has length 1.
IMV_CameraInterface::Direction IMV_CameraInterface::directionOf(double pan, double tilt)
{
    const double p = pan * kDeg;
    const double t = tilt * kDeg;
    return {std::cos(t) * std::sin(p), std::sin(t), std::cos(t) * std::cos(p)};
}

void IMV_CameraInterface::panTiltOf(const Direction& d, double& pan, double& tilt)
{
    // Directions from outputDirection needn't have length 1, so the length is divided out; the
    // clamp keeps rounding from pushing asin out of its range. Straight up or down has no pan, so
    // 0 is given.
    const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    tilt = std::asin(std::clamp(d.y / n, -1.0, 1.0)) / kDeg;
    pan = (std::abs(d.x) < 1e-12 && std::abs(d.z) < 1e-12) ? 0.0 : std::atan2(d.x, d.z) / kDeg;
}

bool IMV_CameraInterface::inputPointOf(const Direction& w, double& x, double& y) const
{
    // World (x right, y up, z ahead) to the lens (x right, y down the
    // picture, z along the optical axis), by mount, then the roll about the
    // optical axis. A ceiling camera looks down with the picture's top
    // ahead; a ground camera looks up with the picture's top behind.
    double cx, cy, cz;
    switch (m_cameraPosition) {
    case WallMount: cx = w.x, cy = -w.y, cz = w.z; break;
    case GroundMount: cx = w.x, cy = w.z, cz = w.y; break;
    default: cx = w.x, cy = -w.z, cz = -w.y; break;
    }
    const double r0 = m_rotationRoll * kDeg;
    const double rx = cx * std::cos(r0) - cy * std::sin(r0);
    const double ry = cx * std::sin(r0) + cy * std::cos(r0);
    const double n = std::sqrt(rx * rx + ry * ry + cz * cz);
    const double theta = std::acos(std::clamp(cz / n, -1.0, 1.0));
    const double half = m_lensFov * kDeg / 2;
    const IMV_Buffer& in = *m_inputPtr;
    // The distance from the centre grows in proportion to the angle off the axis. With a
    // 180-degree lens and a radius of 500, a direction 45 degrees off lands 250 from the centre.
    // Larger angles than the lens covers are held at the rim, so x and y are usable even when the
    // result is false.
    const double radius = std::min(in.frameWidth, in.frameHeight) / 2.0;
    const double r = radius * std::min(theta, half) / half;
    const double phi = std::atan2(ry, rx);
    x = in.frameX + in.frameWidth / 2.0 + r * std::cos(phi);
    y = in.frameY + in.frameHeight / 2.0 + r * std::sin(phi);
    // The horizon of a 180-degree lens lies on its circle: allow rounding.
    return theta <= half + 1e-9;
}

// Inverse of inputPointOf: the roll is subtracted and the axes are swapped back by mount. The
// direction has length 1 and is filled in even for a point outside the lens circle, where the
// angle continues past the rim and the result is false.
bool IMV_CameraInterface::directionOfInput(double x, double y, Direction& w) const
{
    const IMV_Buffer& in = *m_inputPtr;
    const double radius = std::min(in.frameWidth, in.frameHeight) / 2.0;
    const double dx = x - (in.frameX + in.frameWidth / 2.0);
    const double dy = y - (in.frameY + in.frameHeight / 2.0);
    const double r = std::hypot(dx, dy);
    const double half = m_lensFov * kDeg / 2;
    const double theta = r / radius * half;
    const double phi = std::atan2(dy, dx) - m_rotationRoll * kDeg;
    const double cx = std::sin(theta) * std::cos(phi);
    const double cy = std::sin(theta) * std::sin(phi);
    const double cz = std::cos(theta);
    switch (m_cameraPosition) {
    case WallMount: w = {cx, -cy, cz}; break;
    case GroundMount: w = {cx, cz, cy}; break;
    default: w = {cx, -cz, -cy}; break;
    }
    return r <= radius;
}

// Returns the view index from 0, by rows in a quad view: 2 is bottom left. u and v are the pixel's
// centre within that view.
int IMV_CameraInterface::viewAt(int x, int y, double& u, double& v, int& viewWidth, int& viewHeight) const
{
    const int w = static_cast<int>(m_outputPtr->width);
    const int h = static_cast<int>(m_outputPtr->height);
    if (m_viewType != QuadView) {
        viewWidth = w;
        viewHeight = h;
        u = x + 0.5;
        v = y + 0.5;
        return 0;
    }
    viewWidth = std::max(1, w / 2);
    viewHeight = std::max(1, h / 2);
    // An odd width leaves one column over: at 1921 wide, 1920 / 960 gives 2, and the cap puts that
    // column in the right-hand view with u = 960.5.
    const int col = std::min(1, x / viewWidth);
    const int row = std::min(1, y / viewHeight);
    u = x - col * viewWidth + 0.5;
    v = y - row * viewHeight + 0.5;
    return row * 2 + col;
}

// The direction's length isn't always 1, so users have to divide it out. valid turns false only in
// the widest view, beyond 180 degrees from its direction; whether the lens sees the direction is
// left to inputPointOf.
IMV_CameraInterface::Direction IMV_CameraInterface::outputDirection(int view, double u, double v, int vw, int vh,
                                                                    bool& valid) const
{
    valid = true;
    const View& pos = m_views[view];
    if (m_viewType == PanoramaView) {
        double pan, tilt;
        if (m_cameraPosition == WallMount) {
            // Same degrees per pixel both ways: a 1920 x 1080 wall panorama spans 180 degrees
            // across and 101.25 down, from 50.625 above the horizon to as far below.
            const double span = std::min(180.0, 180.0 * vh / vw);
            pan = pos.pan - 90 + 180 * u / vw;
            tilt = span / 2 - span * v / vh;
        } else {
            pan = pos.pan - 180 + 360 * u / vw;
            // A ceiling panorama has the horizon at its top edge and 75 degrees down at the
            // bottom; a ground panorama has 75 degrees up at the top and the horizon at the
            // bottom.
            tilt = m_cameraPosition == GroundMount ? -kPanoramaSpan * (1 - v / vh) : kPanoramaSpan * v / vh;
        }
        return directionOf(pan, elevationOf(tilt));
    }
    // The view's top points up in the world: towards the horizon in a
    // ceiling camera's views, away from it in a ground camera's.
    const double elevation = elevationOf(pos.tilt);
    const Direction f = directionOf(pos.pan, elevation);
    const double p = pos.pan * kDeg;
    const double t = elevation * kDeg;
    // right, up and f are perpendicular unit vectors. Taken from the angles directly, they stay
    // defined when looking straight up or down.
    const Direction right{std::cos(p), 0, -std::sin(p)};
    const Direction up{-std::sin(t) * std::sin(p), std::cos(t), -std::sin(t) * std::cos(p)};
    const double dx = u - vw / 2.0;
    const double dy = v - vh / 2.0;
    if (pos.zoom >= kPerspectiveLimit) {
        // Half the shorter side stands for 90 degrees. In a 1920 x 1080 view the left edge is 160
        // degrees off and the extreme corner about 183.6, past the opposite point, so it is marked
        // invalid.
        const double rho = std::hypot(dx, dy) / (std::min(vw, vh) / 2.0) * (kPi / 2);
        if (rho > kPi) {
            valid = false;
            return f;
        }
        const double a = std::atan2(dy, dx);
        const double s = std::sin(rho);
        const double c = std::cos(rho);
        return {c * f.x + s * (std::cos(a) * right.x - std::sin(a) * up.x),
                c * f.y + s * (std::cos(a) * right.y - std::sin(a) * up.y),
                c * f.z + s * (std::cos(a) * right.z - std::sin(a) * up.z)};
    }
    // half is the half-width of a picture plane at distance 1, so zoom is the horizontal field of
    // view. Zoom 90 gives 1: the right edge lies 45 degrees off. y is divided by the width as
    // well, which keeps pixels square; at 1920 x 1080 the bottom edge is 0.5625, about 29 degrees.
    const double half = std::tan(std::min<double>(pos.zoom, kPerspectiveMax) * kDeg / 2);
    const double x = dx / (vw / 2.0) * half;
    const double y = dy / (vw / 2.0) * half;
    return {f.x + x * right.x - y * up.x, f.y + x * right.y - y * up.y, f.z + x * right.z - y * up.z};
}

int IMV_CameraInterface::GetPositionFromOutputVideoPoint(int x, int y, float& pan, float& tilt) const
{
    if (!m_outputPtr || !m_inputPtr)
        return NotSetUp;
    if (x < 0 || y < 0 || x >= static_cast<long>(m_outputPtr->width) || y >= static_cast<long>(m_outputPtr->height))
        return InvalidArgument;
    double u, v;
    int vw, vh;
    const int view = viewAt(x, y, u, v, vw, vh);
    bool valid = true;
    const Direction d = outputDirection(view, u, v, vw, vh, valid);
    double p, t;
    panTiltOf(d, p, t);
    pan = static_cast<float>(p);
    tilt = static_cast<float>(elevationOf(t));
    // For an invalid point, pan and tilt have been set from the view's own direction, which
    // outputDirection falls back to.
    return valid ? Ok : PositionOutside;
}

int IMV_CameraInterface::GetPositionFromOutputVideoPolygon(int count, const int* xs, const int* ys, float& pan,
                                                           float& tilt, float& zoom) const
{
    if (count < 3 || !xs || !ys)
        return InvalidArgument;
    if (!m_outputPtr || !m_inputPtr)
        return NotSetUp;
    const int w = static_cast<int>(m_outputPtr->width);
    const int h = static_cast<int>(m_outputPtr->height);
    const auto [minX, maxX] = std::minmax_element(xs, xs + count);
    const auto [minY, maxY] = std::minmax_element(ys, ys + count);
    const int cx = std::clamp((*minX + *maxX) / 2, 0, w - 1);
    const int cy = std::clamp((*minY + *maxY) / 2, 0, h - 1);
    const int res = GetPositionFromOutputVideoPoint(cx, cy, pan, tilt);
    if (res != Ok)
        return res;
    // The new field of view spans what the polygon spanned across.
    double u, v;
    int vw, vh;
    const int view = viewAt(cx, cy, u, v, vw, vh);
    bool valid = true;
    // Both ends are measured in the centre's view and row, even when the polygon reaches into a
    // neighbouring quad view. In a 1920-wide view at zoom 90, a polygon from 480 to 1440 gives
    // about 53 degrees. Its height has no influence on the zoom, and zero width ends at the
    // minimum.
    const double left = u - (cx - std::clamp(*minX, 0, w - 1));
    const double rightU = u + (std::clamp(*maxX, 0, w - 1) - cx);
    const Direction a = outputDirection(view, left, v, vw, vh, valid);
    const Direction b = outputDirection(view, rightU, v, vw, vh, valid);
    const double na = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const double nb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    const double angle = std::acos(std::clamp((a.x * b.x + a.y * b.y + a.z * b.z) / (na * nb), -1.0, 1.0)) / kDeg;
    zoom = std::clamp(static_cast<float>(angle), m_zoomMin, m_zoomMax);
    return Ok;
}

int IMV_CameraInterface::GetInputVideoPointFromPosition(float pan, float tilt, int& x, int& y) const
{
    if (!m_inputPtr)
        return NotSetUp;
    // A direction the lens does not see still gives the point of the lens
    // circle in its direction, but says it lies outside.
    double px, py;
    const bool inside = inputPointOf(directionOf(pan, elevationOf(tilt)), px, py);
    x = static_cast<int>(std::lround(px));
    y = static_cast<int>(std::lround(py));
    return inside ? Ok : PositionOutside;
}

int IMV_CameraInterface::GetPositionFromInputVideoPolygon(int count, const int* xs, const int* ys, int outputWidth,
                                                          int outputHeight, float& pan, float& tilt,
                                                          float& zoom) const
{
    if (count < 3 || !xs || !ys || outputWidth <= 0 || outputHeight <= 0)
        return InvalidArgument;
    if (!m_inputPtr)
        return NotSetUp;
    const auto [minX, maxX] = std::minmax_element(xs, xs + count);
    const auto [minY, maxY] = std::minmax_element(ys, ys + count);
    const double cx = (*minX + *maxX) / 2.0;
    const double cy = (*minY + *maxY) / 2.0;
    Direction centre, left, right;
    // Only the centre has to lie in the lens circle; directionOfInput gives directions for side
    // points outside it too. They have length 1, so the dot product is the cosine. With a
    // 180-degree lens of radius 500, a polygon reaching 250 to either side of the lens centre
    // gives zoom 90.
    if (!directionOfInput(cx, cy, centre))
        return PositionOutside;
    directionOfInput(*minX, cy, left);
    directionOfInput(*maxX, cy, right);
    double p, t;
    panTiltOf(centre, p, t);
    const double angle =
        std::acos(std::clamp(left.x * right.x + left.y * right.y + left.z * right.z, -1.0, 1.0)) / kDeg;
    pan = static_cast<float>(p);
    tilt = static_cast<float>(elevationOf(t));
    zoom = std::clamp(static_cast<float>(angle), m_zoomMin, m_zoomMax);
    return Ok;
}

void IMV_CameraInterface::buildTables()
{
    const int w = static_cast<int>(m_outputPtr->width);
    const int h = static_cast<int>(m_outputPtr->height);
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    const bool chroma = m_colorFormat != Bgra32;
    m_mapX.create(h, w, CV_32F);
    m_mapY.create(h, w, CV_32F);
    if (chroma) {
        m_chromaMapX.create(ch, cw, CV_32F);
        m_chromaMapY.create(ch, cw, CV_32F);
    }
    // Luma and chroma rows share one range, rows from h on being chroma. Each row writes only its
    // own table row, so the threads need no lock.
    const int rows = h + (chroma ? ch : 0);
    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& range) {
        for (int r = range.start; r < range.end; ++r) {
            const bool isChroma = r >= h;
            const int row = isChroma ? r - h : r;
            const int cols = isChroma ? cw : w;
            float* mx = isChroma ? m_chromaMapX.ptr<float>(row) : m_mapX.ptr<float>(row);
            float* my = isChroma ? m_chromaMapY.ptr<float>(row) : m_mapY.ptr<float>(row);
            for (int col = 0; col < cols; ++col) {
                // Chroma samples sit at the centre of their 2 x 2 luma block.
                const int lx = isChroma ? std::min(2 * col, w - 1) : col;
                const int ly = isChroma ? std::min(2 * row, h - 1) : row;
                double u, v;
                int vw, vh;
                const int view = viewAt(lx, ly, u, v, vw, vh);
                if (isChroma) {
                    u += 0.5;
                    v += 0.5;
                }
                bool valid = true;
                const Direction d = outputDirection(view, u, v, vw, vh, valid);
                double x = -1, y = -1;
                if (valid && inputPointOf(d, x, y)) {
                    // inputPointOf puts pixel centres at half positions, cv::remap at whole ones.
                    // A position of 101 becomes 100.5 for luma and (100.5 + 0.5) / 2 - 0.5 = 50
                    // for chroma.
                    x -= 0.5;
                    y -= 0.5;
                    if (isChroma) {
                        x = (x + 0.5) / 2 - 0.5;
                        y = (y + 0.5) / 2 - 0.5;
                    }
                } else {
                    x = y = -16; // outside the picture: filled
                }
                mx[col] = static_cast<float>(x);
                my[col] = static_cast<float>(y);
            }
        }
    });
    // Remembered for Update's comparison. The dirty mark is cleared after the tables are filled,
    // so an exception on the way leaves them due for rebuilding.
    m_tableWidth = w;
    m_tableHeight = h;
    m_tableInputWidth = static_cast<int>(m_inputPtr->width);
    m_tableInputHeight = static_cast<int>(m_inputPtr->height);
    m_tableFormat = m_colorFormat;
    m_tablesDirty = false;
    ++m_tableBuilds;
}

void IMV_CameraInterface::remapPlane(const cv::Mat& source, cv::Mat& target, const cv::Mat& mapX,
                                     const cv::Mat& mapY, const cv::Scalar& fill) const
{
    const int interpolation = m_filtering == 0 ? cv::INTER_NEAREST : cv::INTER_LINEAR;
    // One stripe per wanted thread, but no more than there are rows. Multiplying before dividing
    // makes neighbours meet exactly: 1080 rows in 7 stripes give 0 to 154, 154 to 308 and so on to
    // 1080.
    const int stripes = std::max(1, std::min(m_threadCount, target.rows));
    cv::parallel_for_(
        cv::Range(0, stripes),
        [&](const cv::Range& range) {
            for (int s = range.start; s < range.end; ++s) {
                const int a = target.rows * s / stripes;
                const int b = target.rows * (s + 1) / stripes;
                if (a >= b)
                    continue;
                // out already has the size and type cv::remap wants, so the result goes into the
                // caller's memory instead of a new allocation.
                cv::Mat out = target.rowRange(a, b);
                cv::remap(source, out, mapX.rowRange(a, b), mapY.rowRange(a, b), interpolation,
                          cv::BORDER_CONSTANT, fill);
            }
        },
        stripes);
}

int IMV_CameraInterface::Update()
{
    if (!m_inputPtr || !m_outputPtr)
        return NotSetUp;
    const IMV_Buffer& in = *m_inputPtr;
    const IMV_Buffer& out = *m_outputPtr;
    if (!validBuffer(in) || !validBuffer(out))
        return InvalidBuffer;
    if (in.width < kMinimumSide || in.height < kMinimumSide)
        return ResolutionTooSmall;
    const int iw = static_cast<int>(in.width), ih = static_cast<int>(in.height);
    const int ow = static_cast<int>(out.width), oh = static_cast<int>(out.height);
    if (m_tablesDirty || ow != m_tableWidth || oh != m_tableHeight || iw != m_tableInputWidth
        || ih != m_tableInputHeight || m_colorFormat != m_tableFormat)
        buildTables();

    // Planes not given are taken as tightly packed behind the first one.
    auto planesOf = [this](const IMV_Buffer& b, std::array<unsigned char*, 4>& p, std::array<int, 4>& pitch) {
        // Works on copies, so the descriptor isn't changed. A tight planar 1920 x 1080 picture has
        // its second plane at offset 2073600 and its third at 2592000. A pitch shorter than its
        // row gives false, and Update refuses the buffer.
        const int w = static_cast<int>(b.width), h = static_cast<int>(b.height);
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        p = b.planes;
        pitch = b.pitches;
        p[0] = b.data;
        if (pitch[0] <= 0)
            pitch[0] = m_colorFormat == Bgra32 ? 4 * w : w;
        if (m_colorFormat == Bgra32)
            return pitch[0] >= 4 * w;
        if (!p[1]) {
            p[1] = p[0] + static_cast<size_t>(pitch[0]) * h;
            pitch[1] = m_colorFormat == Nv12 ? 2 * cw : cw;
        }
        if (m_colorFormat == Nv12)
            return pitch[0] >= w && pitch[1] >= 2 * cw;
        if (!p[2]) {
            p[2] = p[1] + static_cast<size_t>(pitch[1]) * ch;
            pitch[2] = cw;
        }
        return pitch[0] >= w && pitch[1] >= cw && pitch[2] >= cw;
    };
    std::array<unsigned char*, 4> ip, op;
    std::array<int, 4> ipitch, opitch;
    if (!planesOf(in, ip, ipitch) || !planesOf(out, op, opitch))
        return InvalidBuffer;
    const int icw = (iw + 1) / 2, ich = (ih + 1) / 2;
    const int ocw = (ow + 1) / 2, och = (oh + 1) / 2;
    try {
        if (m_colorFormat == Bgra32) {
            // These matrices wrap the caller's memory and neither copy nor free it. Input and
            // output must not overlap, as cv::remap can't work in place.
            cv::Mat src(ih, iw, CV_8UC4, ip[0], ipitch[0]);
            cv::Mat dst(oh, ow, CV_8UC4, op[0], opitch[0]);
            // Pixels the lens doesn't see become opaque black. In the YUV formats below, black is
            // luma 16 with chroma 128.
            remapPlane(src, dst, m_mapX, m_mapY, cv::Scalar(0, 0, 0, 255));
            return Ok;
        }
        cv::Mat srcY(ih, iw, CV_8UC1, ip[0], ipitch[0]);
        cv::Mat dstY(oh, ow, CV_8UC1, op[0], opitch[0]);
        remapPlane(srcY, dstY, m_mapX, m_mapY, cv::Scalar(16));
        if (m_colorFormat == Nv12) {
            cv::Mat srcUV(ich, icw, CV_8UC2, ip[1], ipitch[1]);
            cv::Mat dstUV(och, ocw, CV_8UC2, op[1], opitch[1]);
            remapPlane(srcUV, dstUV, m_chromaMapX, m_chromaMapY, cv::Scalar(128, 128));
        } else {
            for (int plane = 1; plane <= 2; ++plane) {
                cv::Mat src(ich, icw, CV_8UC1, ip[plane], ipitch[plane]);
                cv::Mat dst(och, ocw, CV_8UC1, op[plane], opitch[plane]);
                remapPlane(src, dst, m_chromaMapX, m_chromaMapY, cv::Scalar(128));
            }
        }
    } catch (const cv::Exception&) {
        // Output planes remapped before the exception keep their new content.
        return InvalidBuffer;
    }
    return Ok;
}

} // namespace Corvane::Media
