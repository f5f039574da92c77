// The player's mask side: masks from QML, frames through the tracker, the
// positions QML is told, the preview painting, tracking runs and a lost
// object, and the masking export's start, stop and refusals.

#include "Player/CorvaneMediaPlayer.h"

#include "SurfaceSpy.h"

#include "Masking/MaskItem.h"
#include "Masking/MaskingTranscoder.h"
#include "Masking/ObjectTracker.h"
#include "Runnable/MediaThreadPool.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <thread>

namespace {
using namespace Corvane::Media;
using PlayerTest::SurfaceSpy;

// Base for the times in these tests; the rest are offsets from it. It does not fit in 32 bits, so
// a time cut to an int on its way would show up as a failure.
constexpr qint64 kT0 = 1709640000000;

void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// A 64x36 picture takes 2304 luma and 1152 chroma bytes, 3456 in all, each set to 100. The
// painting tests compare against that 100 to tell untouched pixels from painted ones.
QVideoFrame grayFrame(int width, int height)
{
    const int bytes = width * height * 3 / 2;
    QVideoFrame frame(bytes, QSize(width, height), width, QVideoFrame::Format_YUV420P);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    std::memset(frame.bits(), 100, static_cast<size_t>(bytes));
    frame.unmap();
    return frame;
}

// Takes the frame by value because mapping needs a non-const object, and copying a QVideoFrame
// only shares its buffer. Plane 0 is luma in both YUV420P and NV12, so it serves both. With a
// stride of 64, pixel (32, 18) is byte 18 * 64 + 32 = 1184.
int lumaAt(QVideoFrame frame, int x, int y)
{
    frame.map(QAbstractVideoBuffer::ReadOnly);
    const int value = frame.bits(0)[y * frame.bytesPerLine(0) + x];
    frame.unmap();
    return value;
}

// Plays no file: pictures are emitted on its source by the test, pause() is only counted, and the
// recorded ranges are whatever the test puts into timeline.
class MaskControl : public MediaControlBase
{
public:
    using MediaControlBase::MediaControlBase;
    FrameSourceBase* source() const override { return &m_source; }
    void open() override {}
    void close() override {}
    void setSpeed(float, qlonglong) override {}
    void seek(qlonglong) override {}
    void play(qlonglong) override {}
    void pause() override { ++pauses; }
    void step(bool, qlonglong) override {}
    QMap<qint64, qint64> getTimeline() override { return timeline; }
    mutable FrameSourceBase m_source;
    // Recorded ranges, with the start time as key and the end time as value. Empty unless a test
    // fills it, which stands for a file without recorded ranges.
    QMap<qint64, qint64> timeline;
    int pauses = 0;
};

// Hands every picture straight back with the next scripted result, or
// (-1, null) when none is left; records what the player asked.
class ScriptedTracker : public ObjectTracker
{
public:
    using ObjectTracker::ObjectTracker;
    // Stopping must happen here, while this class's loopTask() override still exists. By the time
    // the base destructor runs, the derived part is already gone.
    ~ScriptedTracker() override { stop(); }
    void InitTracker(int maskId, const QRectF& rect) override { inits.push_back({maskId, rect}); }
    void RestTracker() override { ++resets; }
    void startTracking() override { ++starts; }
    void stopTracking() override { ++stops; }
    // Answers within the call instead of queueing for the loop, so results match pictures one to
    // one and in order, and the tests need not wait for a tracking thread.
    void pushVideoFrame(QVideoFrame frame, qlonglong t, bool jpeg) override
    {
        Result result{-1, QRectF()};
        if (!script.empty()) {
            result = script.front();
            script.pop_front();
        }
        emit newVideoFrame(frame, t, jpeg, result);
    }
    // One entry is used up by each picture, whether or not a run is on, so tests fill it directly
    // before the pictures it is meant for.
    std::deque<Result> script;
    std::vector<Result> inits;
    int resets = 0;
    int starts = 0;
    int stops = 0;

protected:
    // Pictures are answered in pushVideoFrame(), which leaves the loop nothing to do; the wait
    // keeps it from spinning.
    void loopTask() override { idleWait(std::chrono::milliseconds(20)); }
};

// Must be declared before the Rig, so that the factory is in place when masking mode creates the
// tracker and the scope outlives the player. The destructor puts back an empty factory because the
// setting is static.
struct TrackerScope
{
    TrackerScope()
    {
        CorvaneMediaPlayer::setTrackerFactory([this](QObject* parent) { return tracker = new ScriptedTracker(parent); });
    }
    ~TrackerScope() { CorvaneMediaPlayer::setTrackerFactory({}); }
    // A QPointer becomes null when the tracker is deleted, which lets a test see that leaving
    // masking mode removed it.
    QPointer<ScriptedTracker> tracker;
};

struct Rig
{
    Rig()
    {
        MediaThreadPool::Initialize();
        player.setControlFactory([this](MediaControlChoice::Kind, QObject* parent, bool) -> MediaControlBase* {
            return control = new MaskControl(parent);
        });
        player.setVideoSurface(&spy);
        player.setLocalResourceType(QUrl::fromLocalFile(QStringLiteral("/nowhere/Lobby.kvx")));
        player.open();
        // The control exists only after open(), so its sizes are set here. The expected mask
        // positions are worked out in this 64x36 picture.
        control->m_source.setVideoOutSize(QSize(64, 36));
        control->m_source.setVideoSize(QSize(64, 36));
        settle();
    }
    // One picture through the source, as a decoder hands it out.
    void frameAt(qint64 t)
    {
        // Settling after each picture lets it be shown before the next one comes. Pictures emitted
        // back to back could supersede one another and never reach the spy.
        emit control->m_source.newVideoFrame(grayFrame(64, 36), t, false);
        settle();
    }
    SurfaceSpy spy;
    MaskControl* control = nullptr;
    CorvaneMediaPlayer player;
};

QVector<qreal> box(qreal x, qreal y, qreal w, qreal h)
{
    return {x, y, w, h};
}

} // namespace

// A rectangle is taken only when it has exactly four numbers. Three or five leave the list, or the
// mask already in it, as it was.
TEST(MediaPlayerMasking, RectanglesOfOtherLengthsAndCellSizesOutsideTheLimits)
{
    Rig rig;
    MaskItemListModel* list = rig.player.maskItemListModel();
    rig.player.addMask(1, MaskItem::Manual, {0.1, 0.1, 0.2});
    rig.player.addMask(2, MaskItem::Manual, {0.1, 0.1, 0.2, 0.2, 0.5});
    EXPECT_EQ(list->rowCount(), 0);
    rig.player.addMask(3, MaskItem::Manual, box(0.1, 0.1, 0.2, 0.2));
    ASSERT_EQ(list->rowCount(), 1);
    rig.player.updateMask(3, MaskItem::Manual, {0.5, 0.5, 0.1});
    // The expected values are floats because the stored rectangle has float precision. The double
    // 0.1 differs from 0.1f by more than the comparison of QRectF allows.
    EXPECT_EQ(list->maskRectAt(3, 0).second, QRectF(0.1f, 0.1f, 0.2f, 0.2f));
    // Fixed masks do not take hand-tracked rectangles.
    rig.player.updateManualTrackingRect(3, MaskItem::Fixed, box(0.4, 0.4, 0.1, 0.1));

    // Sizes below 5 become 5 and sizes above 50 become 50, while those between are kept: 3 gives
    // 5, 10 stays 10 and 200 gives 50. Both ends of uchar, 0 and 255, are covered.
    const struct
    {
        uchar asked;
        int cell;
    } cells[] = {{0, 5}, {3, 5}, {5, 5}, {10, 10}, {50, 50}, {200, 50}, {255, 50}};
    for (const auto& c : cells) {
        rig.player.setMaskMosaicCellSize(c.asked);
        // The cast makes a failure print a number; a uchar would be printed as a character.
        EXPECT_EQ(rig.player.maskPainter().mosaicCellSize(), c.cell) << int(c.asked);
    }
    // The painter as the masking screen starts, and an unreadable colour.
    CorvaneMediaPlayer fresh;
    EXPECT_TRUE(fresh.maskPainter().include());
    EXPECT_EQ(fresh.maskPainter().paintType(), MaskPainter::Mosaic);
    EXPECT_EQ(fresh.maskPainter().mosaicCellSize(), 10);
    EXPECT_EQ(fresh.maskPainter().red(), 255);
    EXPECT_EQ(fresh.maskPainter().green(), 0);
    fresh.setMaskRGBColor(QStringLiteral("#CC601A"));
    EXPECT_EQ(fresh.maskPainter().red(), 0xCC);
    EXPECT_EQ(fresh.maskPainter().blue(), 0x1A);
    fresh.setMaskRGBColor(QStringLiteral("not a colour"));
    // A colour that cannot be read leaves the previous one in place, so red is still that of
    // #CC601A.
    EXPECT_EQ(fresh.maskPainter().red(), 0xCC);
}

// Fractions are turned into pixels, moved to the nearest even pixel and turned back. A value
// halfway between two even pixels goes up: 128.84 gives 128, but 129.0 gives 130 and 1.0 gives 2.
// Width and height differ so that mixing up the two axes would fail.
TEST(MediaPlayerMasking, PositionsSnapToEvenPixels)
{
    const struct
    {
        qreal pixels;
        int snapped;
    } table[] = {{128.2, 128}, {128.84, 128}, {129.0, 130}, {129.2, 130}, {0.0, 0}, {1.0, 2}, {255.9, 256}};
    const QSize size(1000, 500);
    for (const auto& row : table) {
        const QRectF r = CorvaneMediaPlayer::snapToEvenPixels(
            QRectF(row.pixels / 1000, row.pixels / 500, row.pixels / 1000, row.pixels / 500), size);
        EXPECT_NEAR(r.x() * 1000, row.snapped, 1e-6) << row.pixels;
        EXPECT_NEAR(r.y() * 500, row.snapped, 1e-6) << row.pixels;
        EXPECT_NEAR(r.width() * 1000, row.snapped, 1e-6) << row.pixels;
        EXPECT_NEAR(r.height() * 500, row.snapped, 1e-6) << row.pixels;
    }
}

TEST(MediaPlayerMasking, AFixedMaskCoversTheRecordingOrIsShownAlways)
{
    Rig rig;
    rig.control->timeline = {{kT0, kT0 + 60000}, {kT0 + 120000, kT0 + 300000}};
    rig.player.setEnableMaskingMode(true);
    // The position lies inside the second range, so the check below shows that a Fixed mask starts
    // at the beginning of the recording and not at the current picture.
    rig.frameAt(kT0 + 150000); // playing in the middle
    rig.player.addMask(1, MaskItem::Fixed, box(0.25, 0.25, 0.5, 0.5));
    const MaskItem* fixed = rig.player.maskItemListModel()->maskItem(1);
    ASSERT_NE(fixed, nullptr);
    // Two ranges with a gap still give just two keys: the start of the first range and the end of
    // the last.
    EXPECT_EQ(fixed->keys().keys(), (QList<qint64>{kT0, kT0 + 300000}));
    EXPECT_EQ(fixed->name(), QStringLiteral("Mask 1 (Fixed)"));
    // Moved: both keys take the new rectangle.
    rig.player.updateMask(1, MaskItem::Fixed, box(0.5, 0.5, 0.25, 0.25));
    QRectF rect;
    ASSERT_TRUE(fixed->rectAt(kT0, &rect));
    EXPECT_EQ(rect, QRectF(0.5, 0.5, 0.25, 0.25));

    // A file without recorded ranges: one rectangle, shown at every time.
    rig.control->timeline.clear();
    rig.player.addMask(2, MaskItem::Fixed, box(0.1, 0.1, 0.2, 0.2));
    const MaskItem* always = rig.player.maskItemListModel()->maskItem(2);
    ASSERT_NE(always, nullptr);
    EXPECT_EQ(always->keys().size(), 1);
    // With a single key there is nothing to move between, and the rectangle still holds a whole
    // day (86400000 ms) after the base time.
    EXPECT_TRUE(always->rectAt(kT0 + 86400000, &rect));
}

TEST(MediaPlayerMasking, FramesGoThroughTheTrackerAndThePreviewPaintsThem)
{
    TrackerScope scope;
    Rig rig;
    rig.player.setEnableMaskingMode(true);
    ASSERT_NE(scope.tracker, nullptr);
    EXPECT_TRUE(rig.control->m_source.keepLastVideoOutput());
    QSignalSpy positions(&rig.player, &CorvaneMediaPlayer::maskRectPositionChanged);
    // This picture comes before any mask exists and is told to QML as well, which is why three
    // signals are expected below after only two more pictures.
    rig.frameAt(kT0);
    rig.player.addMask(7, MaskItem::Manual, box(0.25, 0.25, 0.5, 0.5));
    rig.player.setMaskPaintType(MaskPainter::Solid);
    rig.player.setMaskRGBColor(QStringLiteral("#FFFFFF"));

    // Preview off: shown unpainted, positions told for every frame (9
    // pixels down snaps to 10).
    rig.frameAt(kT0 + 40);
    rig.frameAt(kT0 + 80);
    ASSERT_EQ(positions.count(), 3);
    const QVariantMap last = positions.last().first().toMap();
    ASSERT_TRUE(last.contains(QStringLiteral("7")));
    // The box starts 0.25 * 36 = 9 pixels down, which snaps to 10. Its other values, 16 across, 32
    // wide and 18 high, are even already and stay.
    EXPECT_EQ(last.value(QStringLiteral("7")).toRectF(), QRectF(16.0 / 64, 10.0 / 36, 32.0 / 64, 18.0 / 36));
    ASSERT_FALSE(rig.spy.frames.empty());
    EXPECT_EQ(lumaAt(rig.spy.frames.back(), 32, 18), 100);

    // Preview on: the mask is painted white; outside it stays as it was.
    rig.player.setMaskPreviewOn(true);
    rig.frameAt(kT0 + 120);
    // White in video-range luma is 235, not 255; the tolerance of 2 leaves room for rounding in
    // the colour conversion. Pixel (32, 18) lies inside the mask, while (2, 2) lies outside it.
    EXPECT_NEAR(lumaAt(rig.spy.frames.back(), 32, 18), 235, 2);
    EXPECT_EQ(lumaAt(rig.spy.frames.back(), 2, 2), 100);
    // Exclude paints everything but the mask.
    rig.player.setMaskInclude(false);
    rig.frameAt(kT0 + 160);
    EXPECT_EQ(lumaAt(rig.spy.frames.back(), 32, 18), 100);
    EXPECT_NEAR(lumaAt(rig.spy.frames.back(), 2, 2), 235, 2);

    // Other formats are shown untouched.
    const int nv12Bytes = 64 * 36 * 3 / 2;
    QVideoFrame nv12(nv12Bytes, QSize(64, 36), 64, QVideoFrame::Format_NV12);
    nv12.map(QAbstractVideoBuffer::WriteOnly);
    std::memset(nv12.bits(), 100, static_cast<size_t>(nv12Bytes));
    nv12.unmap();
    emit rig.control->m_source.newVideoFrame(nv12, kT0 + 200, false);
    settle();
    ASSERT_EQ(rig.spy.frames.back().pixelFormat(), QVideoFrame::Format_NV12);
    // Preview and Exclude are both still on, and (2, 2) was painted white in the picture before.
    // Reading 100 here therefore shows that the NV12 picture was not painted.
    EXPECT_EQ(lumaAt(rig.spy.frames.back(), 2, 2), 100);

    rig.player.setEnableMaskingMode(false);
    // Checked without running the event loop, so the tracker has to be gone by the time the setter
    // returns.
    EXPECT_EQ(scope.tracker, nullptr);
    EXPECT_FALSE(rig.control->m_source.keepLastVideoOutput());
}

// An Auto run starts from the selected mask's rectangle, gathers the tracker's results picture by
// picture and writes them into the mask when the run ends, here through the loss of the object.
TEST(MediaPlayerMasking, AnAutoTrackIsMergedAndALostObjectPausesAndWarns)
{
    TrackerScope scope;
    Rig rig;
    rig.player.setEnableMaskingMode(true);
    rig.frameAt(kT0);
    MaskItemListModel* list = rig.player.maskItemListModel();
    rig.player.addMask(4, MaskItem::Auto, box(0.1, 0.1, 0.2, 0.2));
    // startTracking() works on the selected mask, so one has to be selected first.
    list->setSelectedTrueByIndex(0);
    rig.player.startTracking();
    ASSERT_TRUE(rig.player.isTracking());
    ASSERT_EQ(scope.tracker->inits.size(), 1u);
    EXPECT_EQ(scope.tracker->inits[0].first, 4);
    EXPECT_EQ(scope.tracker->starts, 1);

    // A picture the tracker took before it started following (still queued
    // as the track starts) is no loss.
    QSignalSpy failed(&rig.player, &CorvaneMediaPlayer::showTrackingFailMessage);
    // kNotFollowing must be told apart from the (-1, null) result: the first is passed over, the
    // second ends the run.
    scope.tracker->script = {{ObjectTracker::kNotFollowing, QRectF()}};
    rig.frameAt(kT0 + 500);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(rig.player.isTracking());
    EXPECT_EQ(rig.control->pauses, 0);

    // Switching a hand track of a Manual mask is not asked for here.
    scope.tracker->script = {{4, QRectF(0.2, 0.2, 0.2, 0.2)}, {4, QRectF(0.3, 0.3, 0.2, 0.2)}};
    rig.frameAt(kT0 + 1000);
    rig.frameAt(kT0 + 2000);
    rig.frameAt(kT0 + 3000); // nothing scripted: the object is lost
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(rig.player.isTracking());
    EXPECT_EQ(rig.control->pauses, 1);
    // Only a lower limit, since the test does not fix how often the tracker may be told to stop.
    EXPECT_GE(scope.tracker->stops, 1);
    // The track reached the mask.
    QRectF rect;
    const MaskItem* mask = list->maskItem(4);
    ASSERT_TRUE(mask->rectAt(kT0 + 2000, &rect));
    EXPECT_NEAR(rect.x(), 0.3, 1e-6);
    // Halfway between the results at 1000 (x 0.2) and 2000 (x 0.3), the mask is interpolated to
    // 0.25.
    ASSERT_TRUE(mask->rectAt(kT0 + 1500, &rect));
    EXPECT_NEAR(rect.x(), 0.25, 1e-6);
}

TEST(MediaPlayerMasking, AHandTrackRecordsWhatQmlMovesAndCannotBeSwitched)
{
    TrackerScope scope;
    Rig rig;
    rig.player.setEnableMaskingMode(true);
    rig.frameAt(kT0);
    MaskItemListModel* list = rig.player.maskItemListModel();
    rig.player.addMask(5, MaskItem::Manual, box(0.1, 0.1, 0.2, 0.2));
    list->setSelectedTrueByIndex(0);
    rig.player.startTracking();
    // A Manual run resets the tracker instead of giving it a rectangle to follow; inits stays
    // empty to the end of the run.
    EXPECT_EQ(scope.tracker->resets, 1);
    rig.player.switchTrackingType(MaskItem::Manual); // tracking a Manual mask: nothing
    rig.player.switchTrackingType(MaskItem::Auto);
    EXPECT_TRUE(scope.tracker->inits.empty());
    rig.frameAt(kT0 + 1000);
    // The call carries no time. The rectangle is recorded at the time of the latest picture, kT0 +
    // 1000, which is where the mask is read back.
    rig.player.updateManualTrackingRect(5, MaskItem::Manual, box(0.6, 0.6, 0.2, 0.2));
    rig.player.pause(); // stops the run first
    EXPECT_FALSE(rig.player.isTracking());
    QRectF rect;
    ASSERT_TRUE(list->maskItem(5)->rectAt(kT0 + 1000, &rect));
    EXPECT_NEAR(rect.x(), 0.6, 1e-6);
}

TEST(MediaPlayerMasking, MaskingExportModelsAndRefusedSources)
{
    MediaThreadPool::Initialize();
    CorvaneMediaPlayer player;
    QSignalSpy changed(&player, &CorvaneMediaPlayer::maskingExportProgressModelChanged);
    player.setLocalResourceType(QUrl::fromLocalFile(QStringLiteral("/nowhere/clip.mp4")));
    // A refused start still makes a progress model, already marked as failed, so QML has something
    // to show. No transcoder is created.
    player.startMaskingExport(kT0, kT0 + 1000, QStringLiteral("/tmp"), QStringLiteral("Out.kvx"), false, QString(),
                              false);
    ASSERT_NE(player.maskingExportProgressModel(), nullptr);
    // Kept as a QPointer to see that a new export deletes the model of the one before.
    QPointer<MaskingExportProgressModel> first = player.maskingExportProgressModel();
    EXPECT_TRUE(first->failed()); // not a file of ours: refused at once
    EXPECT_EQ(player.maskingTranscoder(), nullptr);
    EXPECT_EQ(first->filePath(), QStringLiteral("/tmp"));

    player.setLocalResourceType(QUrl::fromLocalFile(QStringLiteral("/nowhere/Lobby.kvx")));
    player.startMaskingExport(kT0, kT0 + 1000, QStringLiteral("/tmp"), QStringLiteral("Out.kvx"), false, QString(),
                              false);
    // One change per start, with the refused one included.
    EXPECT_EQ(changed.count(), 2);
    settle();
    // Deletions asked for with deleteLater() are not carried out by processEvents() when no event
    // loop is running, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // The file does not exist, yet the job is set up: the refusal above depends on the kind of
    // file, not on whether it can be opened.
    ASSERT_NE(player.maskingTranscoder(), nullptr);
    MaskingExportProgressModel* second = player.maskingExportProgressModel();
    player.stopMaskingExport();
    EXPECT_TRUE(second->canceled());

    // A job that completed is not canceled by a later stop.
    second->setCanceled(false);
    second->onWriteFinished(FileWriterBase::NoError);
    EXPECT_EQ(second->progress(), 100);
    player.stopMaskingExport();
    EXPECT_FALSE(second->canceled());
}
