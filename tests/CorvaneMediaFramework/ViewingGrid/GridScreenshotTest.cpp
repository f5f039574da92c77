// A 2 x 2 grid with three live tiles of the recorder's test stream (through
// the real core, the Qt bridge and the viewer's link) and one tile whose
// file cannot be opened, drawn with OpenGL under Xvfb and saved as PNG.

#include "GridQmlFixture.h"
#include "Player/CorvaneMediaPlayer.h"
#include "ViewingGridRegistration.h"
#include "ViewerCoreRig.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSet>
#include <QCoreApplication>
#include <QTest>

#include <string>

namespace GridTest {
namespace {

using namespace Corvane::Media;

class GridScreenshot : public GridQml
{
protected:
    // The core link is the rig's, set once it runs.
    void SetUp() override { RegisterViewingGridTypes(); }
};

// The test stream (ffmpeg's testsrc) is mostly bright, saturated colour
// bars and gradients; an error tile is dark grey and white text.
struct TileLook
{
    double colourful = 0; // share of bright, saturated pixels
    int hues = 0;         // distinct hues (in 30 degree steps) among them
    double luma = 0;      // mean luminance
};

TileLook Look(const QImage& image, const QRect& area)
{
    QSet<int> hues;
    double sum = 0;
    int colourful = 0;
    int n = 0;
    const QRect inner = area.adjusted(area.width() / 10, area.height() / 10, -area.width() / 10, -area.height() / 10)
                            .intersected(image.rect());
    for (int y = inner.top(); y <= inner.bottom(); y += 2) {
        for (int x = inner.left(); x <= inner.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            sum += 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
            if (c.hsvSaturation() > 100 && c.value() > 100) {
                ++colourful;
                hues.insert(c.hsvHue() / 30);
            }
            ++n;
        }
    }
    return n ? TileLook{double(colourful) / n, int(hues.size()), sum / n} : TileLook{};
}

TEST_F(GridScreenshot, ThreeLiveTilesAndAStatusTile)
{
    // OpenGL draws the video: run under Xvfb with Mesa's software renderer.
    // The X11 side (D-Bus, Mesa's JIT) keeps allocations to the end of the
    // process, so that run does not check for leaks; the offscreen tests
    // of the grid do.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        if (!CorvaneTest::HaveProgram("xvfb-run"))
            GTEST_SKIP() << "xvfb-run is not installed";
        std::string output;
        const int rc = CorvaneTest::RunCommand(
            "QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
            "xvfb-run -a -s '-screen 0 1600x1000x24' "
            "/proc/" + std::to_string(QCoreApplication::applicationPid()) + "/exe "
            "--gtest_filter=GridScreenshot.ThreeLiveTilesAndAStatusTile",
            &output, true);
        EXPECT_EQ(rc, 0) << output;
        EXPECT_NE(output.find("[       OK ] GridScreenshot.ThreeLiveTilesAndAStatusTile"), std::string::npos)
            << output;
        return;
    }

    CorvaneTest::ViewerCoreRig::Options options;
    options.channels = 3;
    options.sessionKeys = 3; // a tile may reopen its stream (profile, size)
    CorvaneTest::ViewerCoreRig rig(options);
    ASSERT_TRUE(rig.start()) << rig.error() << rig.logs();
    ASSERT_TRUE(rig.waitForLiveChannel(2)) << rig.error();
    ASSERT_TRUE(rig.waitForLiveChannel(3)) << rig.error();
    CorvaneMediaPlayer::setCoreLink(rig.link());
    // The tiles close their sessions before the rig stops the core.
    struct CloseFirst
    {
        GridScreenshot* test;
        ~CloseFirst() { test->closeWindow(); }
    } closeFirst{this};

    ASSERT_NO_FATAL_FAILURE(load(1280, 720));
    QVariantList channels;
    for (int i = 1; i <= 3; ++i)
        channels << QVariantMap{{"deviceId", QString::fromStdString(rig.deviceId())},
                                {"channelId", QString::fromStdString(rig.channelId(i))}};
    call("addNewVideoChannels", channels);
    call("addNewLocalFiles", QVariantList{QUrl::fromLocalFile(QDir::temp().filePath("no-such-clip.mp4"))}, false, 0, 0);
    ASSERT_EQ(tiles().size(), 4);

    // Where each tile is, once fitted: three cameras at (0,0), (1,0), (0,1),
    // the file at (1,1).
    QCoreApplication::processEvents();
    QRect live[3];
    QRect status;
    for (QQuickItem* tile : tiles()) {
        const QRectF r = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height()));
        const QRect cells = cellsOf(tile);
        if (cells.topLeft() == QPoint(1, 1))
            status = r.toAlignedRect();
        else
            live[cells.y() * 2 + cells.x()] = r.toAlignedRect();
    }
    ASSERT_FALSE(status.isEmpty());

    QImage shot;
    auto showsPattern = [&] {
        shot = window->grabWindow();
        for (const QRect& r : live) {
            const TileLook look = Look(shot, r);
            if (look.colourful < 0.2 || look.hues < 4)
                return false;
        }
        return true;
    };
    const bool pattern = QTest::qWaitFor(showsPattern, 60000);
    const QString path = QStringLiteral(CORVANE_VIEWING_GRID_SCREENSHOTS) + QStringLiteral("/viewing_grid_2x2.png");
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    ASSERT_TRUE(pattern) << "no test pattern in the live tiles; see " << path.toStdString() << "\n" << rig.logs();

    // The status tile: dark, with the error text and no picture.
    const TileLook statusLook = Look(shot, status);
    EXPECT_LT(statusLook.luma, 80);
    EXPECT_LT(statusLook.colourful, 0.01);
    auto* errorStatus = findItem(tiles()[3], "errorStatus");
    ASSERT_NE(errorStatus, nullptr);
    // On a loaded machine the failing camera's error may come after the
    // other tiles' pictures.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errorStatus->property("text").toString().isEmpty(); }, 20000));

    // The first camera double-clicked: alone, large, with its channel's name
    // (the focused tile's overlay), its player told the large size.
    QQuickItem* first = nullptr;
    for (QQuickItem* tile : tiles())
        if (cellsOf(tile).topLeft() == QPoint(0, 0))
            first = tile;
    ASSERT_NE(first, nullptr);
    // A change of the window's size (X may still be settling it) refits the
    // grid, which ends the single-item view: let that happen first.
    QObject* refitTimer = grid->findChild<QObject*>(QStringLiteral("refitTimer"));
    ASSERT_NE(refitTimer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refitTimer->property("running").toBool(); }, 5000));
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, live[0].center());
    ASSERT_TRUE(grid->property("zoomFullScreen").toBool());
    const QRect large = first->mapRectToScene(QRectF(0, 0, first->width(), first->height())).toAlignedRect();
    auto* player = qobject_cast<CorvaneMediaPlayer*>(first->property("player").value<QObject*>());
    ASSERT_NE(player, nullptr);
    EXPECT_GT(player->outputSize().width() * player->outputSize().height(), 480 * 480);
    QQuickItem* name = findItem(first, "tileName");
    ASSERT_NE(name, nullptr);
    auto enlargedWithName = [&] {
        shot = window->grabWindow();
        const TileLook look = Look(shot, large);
        return grid->property("zoomFullScreen").toBool() && name->isVisible()
            && !name->property("text").toString().isEmpty()
            && player->status() == CorvaneMediaPlayer::Loaded && look.colourful > 0.2 && look.hues >= 4;
    };
    const bool enlarged = QTest::qWaitFor(enlargedWithName, 60000);
    const QString enlargedPath =
        QStringLiteral(CORVANE_VIEWING_GRID_SCREENSHOTS) + QStringLiteral("/viewing_grid_enlarged_tile.png");
    ASSERT_TRUE(shot.save(enlargedPath)) << enlargedPath.toStdString();
    ASSERT_TRUE(enlarged) << "alone " << grid->property("zoomFullScreen").toBool() << ", name \"" << name->property("text").toString().toStdString() << "\" shown "
                          << name->isVisible() << "; see " << enlargedPath.toStdString();
}

} // namespace
} // namespace GridTest
