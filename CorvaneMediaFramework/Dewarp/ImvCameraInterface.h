#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include <array>
#include <cstdint>

namespace Corvane::Media {

// One picture as the dewarping engine sees it: its size, the part of it that
// holds the lens circle, and its planes. A descriptor without a first-plane
// address is "not set up".
struct IMV_Buffer
{
    unsigned long width = 0;
    unsigned long height = 0;
    unsigned long frameX = 0;
    unsigned long frameY = 0;
    unsigned long frameWidth = 0;
    unsigned long frameHeight = 0;
    unsigned char* data = nullptr; // first plane
    // The other planes and every plane's line length. A picture whose later
    // planes are not given is taken as tightly packed behind the first.
    std::array<unsigned char*, 4> planes{};
    std::array<int, 4> pitches{};
};

// The program's own fisheye dewarping engine. The lens is modelled as an
// equidistant fisheye (the distance from the circle's centre grows with the
// angle from the optical axis) whose circle is the largest one centred in
// the input. Views are steered by pan, tilt and a field of view ("zoom", in
// degrees): perspective views (one, or four in a 2 x 2 grid), a panorama, and
// at a field of view of 180 the lens picture itself. A ceiling camera looks
// down and a ground camera up; their tilts run from the horizon (0) to the
// optical axis (90 on the ceiling, -90 on the ground), and their views and
// panoramas stand upright in the world. Pictures are resampled with OpenCV
// from lookup tables that are rebuilt only when a view, the lens, the camera
// rotation or a picture size changes.
//
// Not thread-safe: one owner thread makes every call.
class IMV_CameraInterface
{
public:
    // Result codes.
    enum Result {
        Ok = 0,
        InvalidArgument = 1,
        NotSetUp = 2,
        InvalidBuffer = 3,
        UnsupportedColorFormat = 4,
        MarkersUnavailable = 5,
        UnknownLens = 6,
        UnknownSetting = 7,
        PositionOutside = 8,
        ResolutionTooSmall = 10,
    };
    // Colour formats.
    enum ColorFormat { Yuv420Planar = 11, Nv12 = 25, Bgra32 = 37 };
    // View types.
    enum ViewType { PerspectiveView = 0, QuadView = 1, PanoramaView = 2 };
    // Camera positions (how the lens is mounted).
    enum CameraPosition { WallMount = 0, CeilingMount = 1, GroundMount = 2 };
    static constexpr int kViewCount = 4;
    static constexpr int kMinimumSide = 64;

    IMV_CameraInterface();
    ~IMV_CameraInterface();
    IMV_CameraInterface(const IMV_CameraInterface&) = delete;
    IMV_CameraInterface& operator=(const IMV_CameraInterface&) = delete;

    static const char* GetErrorString(int result);

    // Lens codes: "E" + the lens's field of view in degrees (120..220) + "A".
    int SetLens(const char* lensCode);
    int SetVideoParams(IMV_Buffer* input, IMV_Buffer* output, unsigned long colorFormat, unsigned long viewType,
                       unsigned long cameraPosition);
    int SetInputVideoParams(IMV_Buffer* input);
    int SetOutputVideoParams(IMV_Buffer* output);
    int SetThreadCount(int count);
    int SetZoomLimits(float minimum, float maximum);
    // The lens markers are not known to this engine: always unavailable.
    int GetMarkersInfo(const char* name, unsigned char* buffer, int* size);
    // The only private setting is "marks_disable".
    int SetPrivateSTG(const char* setting);
    int GetNavigationType(unsigned long& type) const;
    int SetNavigationType(unsigned long type);
    int GetCameraRotation(float& pan, float& tilt, float& roll) const;
    int SetCameraRotation(float pan, float tilt, float roll);
    // 0: nearest pixel; 1 and above: bilinear.
    int SetFiltering(int level);
    int SetViewType(unsigned long viewType);
    // mode 0: absolute; mode 1: added to the current position. view: 1..4.
    int SetPosition(float pan, float tilt, float zoom, int mode, int view);
    int GetPosition(float& pan, float& tilt, float& zoom, int view) const;
    int GetPositionFromOutputVideoPoint(int x, int y, float& pan, float& tilt) const;
    int GetPositionFromOutputVideoPolygon(int count, const int* xs, const int* ys, float& pan, float& tilt,
                                          float& zoom) const;
    // PositionOutside (with the point of the lens circle in that direction)
    // for a direction the lens does not see.
    int GetInputVideoPointFromPosition(float pan, float tilt, int& x, int& y) const;
    int GetPositionFromInputVideoPolygon(int count, const int* xs, const int* ys, int outputWidth, int outputHeight,
                                         float& pan, float& tilt, float& zoom) const;
    // Renders the input picture into the output descriptor's picture.
    int Update();

    // Read-outs for tests.
    bool marksDisabled() const { return m_marksDisabled; }
    int threadCount() const { return m_threadCount; }
    int tableBuilds() const { return m_tableBuilds; }

private:
    struct View
    {
        float pan = 0;
        float tilt = 0;
        float zoom = 100;
    };
    struct Direction
    {
        double x = 0, y = 0, z = 0;
    };

    static bool validBuffer(const IMV_Buffer& buffer);
    // A position's tilt as the elevation above the horizon (its own inverse).
    double elevationOf(double tilt) const;
    double panMin() const;
    double panMax() const;
    double tiltMin() const;
    double tiltMax() const;
    void normalise(View& view) const;
    // The view (0-based) an output point lies in, and the point within it.
    int viewAt(int x, int y, double& u, double& v, int& viewWidth, int& viewHeight) const;
    Direction outputDirection(int view, double u, double v, int viewWidth, int viewHeight, bool& valid) const;
    static Direction directionOf(double pan, double tilt);
    static void panTiltOf(const Direction& d, double& pan, double& tilt);
    // World direction to an input pixel; false outside the lens circle.
    bool inputPointOf(const Direction& world, double& x, double& y) const;
    // Input pixel to a world direction; false outside the lens circle.
    bool directionOfInput(double x, double y, Direction& world) const;
    void buildTables();
    void remapPlane(const cv::Mat& source, cv::Mat& target, const cv::Mat& mapX, const cv::Mat& mapY,
                    const cv::Scalar& fill) const;

    // The caller's descriptors: the caller re-points them between calls (a
    // new output picture per frame), so they are read at every Update.
    IMV_Buffer* m_inputPtr = nullptr;
    IMV_Buffer* m_outputPtr = nullptr;
    unsigned long m_colorFormat = Yuv420Planar;
    unsigned long m_viewType = PerspectiveView;
    unsigned long m_cameraPosition = CeilingMount;
    double m_lensFov = 180.0;
    bool m_lensSet = false;
    bool m_marksDisabled = false;
    unsigned long m_navigationType = 0;
    float m_rotationPan = 0;
    float m_rotationTilt = 0;
    float m_rotationRoll = 0;
    int m_filtering = 1;
    int m_threadCount = 1;
    float m_zoomMin = 20;
    float m_zoomMax = 180;
    View m_views[kViewCount];
    bool m_tablesDirty = true;
    int m_tableBuilds = 0;
    int m_tableWidth = 0;
    int m_tableHeight = 0;
    int m_tableInputWidth = 0;
    int m_tableInputHeight = 0;
    unsigned long m_tableFormat = 0;
    // Lookup tables (input x and y per output pixel) for the full-size
    // plane and for the half-size chroma planes.
    cv::Mat m_mapX, m_mapY, m_chromaMapX, m_chromaMapY;
};

} // namespace Corvane::Media
