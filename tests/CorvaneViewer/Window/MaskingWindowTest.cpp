// The masking window in its host: a viewing grid in masking mode that takes
// export files dropped on it (and nothing else), a rectangle drawn with the
// mouse becomes a mask with its crop picture and kind in the list, its
// preview is painted, an automatic mask follows a moving square, the masked
// copy is written from a range picked to the millisecond and its folder
// opened; masks are not dropped before the user agreed. Drawn under Xvfb
// for its picture.

#include "../../CorvaneMediaFramework/Support/MediaFixtures.h"
#include "MaskingParentWindow.h"
#include "MultiWindow.h"
#include "MultiWindowHandler.h"
#include "ViewerRequest.h"
#include "WindowTestSupport.h"

#include <DecoderManager/DecoderManager.h>
#include <Masking/AutoTracker/CvAutoTracker.h>
#include <Masking/MaskItemListModel.h>
#include <Masking/MaskingExportProgressModel.h>
#include <MediaWriter/KvxFileOutContext.h>
#include <MediaWriter/KvxFileParam.h>
#include <Player/CorvaneMediaPlayer.h>
#include <TestSupport.h>

#include <QuickScreens.h>

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QMimeData>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <string>

using namespace Corvane::Media;
using namespace WindowTest;

// Takes the URLs the desktop would open (the masked copy's folder).
class DesktopOpener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

constexpr qint64 kT0 = 1709640000000;

QQuickWindow* maskingWindow()
{
    for (QWindow* window : QGuiApplication::allWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->objectName() == QLatin1String("maskingView"))
            return quick;
    }
    return nullptr;
}

// 6 s of a white square moving right over a grey ground, as an export
// (locked with `password` when one is given), in H.264 or, as cameras that
// send MJPEG are recorded, in full-range MJPEG.
enum class Codec { H264, Mjpeg };

QString MovingSquareExport(const std::string& folder, const QString& password = QString(), Codec codec = Codec::H264)
{
    const std::string scene = "-f lavfi -i color=gray:s=320x240:r=25 -f lavfi -i color=white:s=40x40 "
                              "-filter_complex \"[0][1]overlay=x='20+t*30':y=100:shortest=1\" -t 6 ";
    const std::string video =
        codec == Codec::H264
            ? CorvaneMediaTest::Fixture("masking-window.h264",
                                        scene + "-c:v libx264 -preset ultrafast -g 25 -bf 0 -f h264")
            : CorvaneMediaTest::Fixture("masking-window.mjpeg",
                                        scene + "-c:v mjpeg -pix_fmt yuvj420p -q:v 3 -f mjpeg");
    auto pictures = CorvaneMediaTest::VideoPackets(video);
    if (pictures.size() != 150)
        return {};
    KvxFileParam param;
    param.useDigitalSignature = false;
    param.usePassword = !password.isEmpty();
    param.password = password;
    KvxFileOutContext context;
    context.setFileParam(QString::fromStdString(folder), QStringLiteral("Square.kvx"), param);
    if (!context.InitializeFile())
        return {};
    for (size_t i = 0; i < pictures.size(); ++i) {
        pictures[i]->timestampMsec = kT0 + qint64(i) * 40;
        context.WriteFrame(pictures[i]);
    }
    context.CloseFile();
    return context.lastFilePath();
}

// Turns the decoders' overload protection off for its lifetime.
struct EveryPictureDecoded
{
    EveryPictureDecoded()
        : was(DecoderManager::instance()->overloadProtection())
    {
        DecoderManager::instance()->setOverloadProtection(false);
    }
    ~EveryPictureDecoded() { DecoderManager::instance()->setOverloadProtection(was); }
    const bool was;
};

bool ClickItem(QQuickItem* item)
{
    if (!item || !item->window() || !item->isVisible())
        return false;
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

// The window point of a picture point (fractions of the picture).
QPoint PicturePoint(QQuickItem* video, double x, double y)
{
    const QRectF area = video->property("contentRect").toRectF();
    return video->mapToScene(QPointF(area.x() + x * area.width(), area.y() + y * area.height())).toPoint();
}

// Files dragged from the desktop and dropped on `onto`; true when taken.
bool DropUrls(QQuickWindow* window, QQuickItem* onto, const QList<QUrl>& urls)
{
    if (!onto)
        return false;
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = onto->mapToScene(QPointF(onto->width() / 2, onto->height() / 2)).toPoint();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

QObject* TileOf(QQuickWindow* window)
{
    return window->property("tile").value<QObject*>();
}

CorvaneMediaPlayer* PlayerOf(QQuickWindow* window)
{
    return qobject_cast<CorvaneMediaPlayer*>(window->property("player").value<QObject*>());
}

// Opens `file` as the window's file, as a drop or the grid's file dialog
// would (set-up for the cases that test something else).
bool OpenFile(QQuickWindow* window, const QString& file)
{
    QVariant opened;
    return QMetaObject::invokeMethod(window, "openFile", Q_RETURN_ARG(QVariant, opened),
                                     Q_ARG(QVariant, QUrl::fromLocalFile(file)))
        && opened.toBool();
}

// Waits until the file shows a picture, pauses it and lets the pictures
// decoded before the pause arrive: masks are drawn on the one that stays.
bool ShowStill(CorvaneMediaPlayer* player)
{
    if (!player || !waitFor([&] { return player->videoOutSize().width() > 0 && player->position() >= kT0; }))
        return false;
    player->pause();
    for (qint64 last = -1, round = 0; last != player->position() && round < 20; ++round) {
        last = player->position();
        waitFor([] { return false; }, 300);
    }
    return true;
}

void Drag(QQuickWindow* window, QPoint from, QPoint to)
{
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window, (from + to) / 2);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace

TEST(MaskingWindow, MasksDrawnTrackedPreviewedAndExported)
{
    // Every picture decoded, whatever the machine's load: the overload
    // protection would keep the decoder to key frames, and the square would
    // jump from one to the next instead of moving.
    const EveryPictureDecoded everyPicture;
    const bool pictures = qgetenv("QT_QPA_PLATFORM") != "offscreen";
    CorvaneTest::TempDir dir;
    const QString file = MovingSquareExport(dir.path());
    ASSERT_FALSE(file.isEmpty());
    const QString picture = QString::fromStdString(dir.file("still.png"));
    ASSERT_TRUE(QImage(16, 16, QImage::Format_RGB32).save(picture));
    CorvaneMediaPlayer::setTrackerFactory([](QObject* parent) { return new CvAutoTracker(parent); });
    DesktopOpener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");

    {
        Corvane::Viewer::MaskingParentWindow host;
        emit host.maskingView_Open();
        QQuickWindow* window = nullptr;
        ASSERT_TRUE(waitFor([&] { return (window = maskingWindow()) && window->isVisible(); }));
        ASSERT_TRUE(waitFor([&] { return visibleItem(window, "gridDropArea"); }));
        QObject* grid = window->property("grid").value<QObject*>();
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(grid->property("isMaskingMode").toBool());
        // The grid's file dialog offers our own files only.
        QVariant filters;
        QMetaObject::invokeMethod(grid, "mediaFileFilters", Q_RETURN_ARG(QVariant, filters));
        EXPECT_EQ(filters.toStringList(), QStringList{QStringLiteral("Supported Video files(*.kvx *.qel)")});

        // Dropped from the desktop: a picture is refused, the export opens
        // (the first of two).
        EXPECT_FALSE(DropUrls(window, findItem(window, "gridDropArea"), {QUrl::fromLocalFile(picture)}));
        EXPECT_EQ(TileOf(window), nullptr);
        EXPECT_TRUE(DropUrls(window, findItem(window, "gridDropArea"),
                             {QUrl::fromLocalFile(file), QUrl::fromLocalFile(picture)}));
        ASSERT_TRUE(waitFor([&] { return PlayerOf(window) != nullptr; }));
        CorvaneMediaPlayer* player = PlayerOf(window);
        EXPECT_EQ(grid->property("itemCount").toInt(), 1);
        ASSERT_TRUE(ShowStill(player));
        ASSERT_TRUE(player->enableMaskingMode());
        // The tile's picture (where the tile shows it, whichever item draws it).
        auto* video = qobject_cast<QQuickItem*>(TileOf(window));
        ASSERT_NE(video, nullptr);
        ASSERT_TRUE(waitFor([&] { return video->property("contentRect").toRectF().width() > 0; }));

        // A fixed mask in the upper left, drawn with the mouse: listed with
        // the part of the picture it covers and its kind.
        Drag(window, PicturePoint(video, 0.05, 0.05), PicturePoint(video, 0.30, 0.25));
        MaskItemListModel* list = player->maskItemListModel();
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ(list->data(list->index(0), MaskItemListModel::MaskNameRole).toString(),
                  QStringLiteral("Mask 1 (Fixed)"));
        EXPECT_TRUE(waitFor([&] { return visibleItem(window, "maskOutline1"); }));
        // The crop is cut from the next picture shown: on a busy machine the
        // item shows before its picture is there.
        ASSERT_TRUE(waitFor([&] {
            return visibleItem(window, "maskCrop1")
                   && findItem(window, "maskCrop1")->property("image").value<QImage>().height() > 1;
        }));
        const QImage crop = findItem(window, "maskCrop1")->property("image").value<QImage>();
        EXPECT_NEAR(crop.width(), 0.25 * 320, 6) << crop.width();
        EXPECT_NEAR(crop.height(), 0.20 * 240, 6) << crop.height();
        // The still's ground is grey, the square white: the crop is the ground.
        EXPECT_NEAR(qGray(crop.pixel(crop.width() / 2, crop.height() / 2)), 128, 20);
        EXPECT_TRUE(findItem(window, "maskTypeIcon1")->property("source").toString().endsWith("mask_fixed.svg"));

        // An automatic mask on the square, which then follows it while the
        // mask is chosen in the list and the file plays.
        const qint64 now = player->position();
        const double squareX = (20 + (now - kT0) / 1000.0 * 30) / 320.0;
        findItem(window, "maskingKindBox")->setProperty("currentIndex", 2);
        Drag(window, PicturePoint(video, squareX - 0.01, 100 / 240.0 - 0.01),
             PicturePoint(video, squareX + 40 / 320.0 + 0.01, 140 / 240.0 + 0.01));
        ASSERT_EQ(list->rowCount(), 2);
        ASSERT_TRUE(waitFor([&] { return visibleItem(window, "maskCrop2"); }));
        EXPECT_TRUE(findItem(window, "maskTypeIcon2")->property("source").toString().endsWith("mask_auto.svg"));
        const QImage squareCrop = findItem(window, "maskCrop2")->property("image").value<QImage>();
        ASSERT_FALSE(squareCrop.isNull());
        EXPECT_GT(qGray(squareCrop.pixel(squareCrop.width() / 2, squareCrop.height() / 2)), 220);
        ASSERT_TRUE(ClickItem(findItem(window, "maskCrop2")));
        EXPECT_TRUE(list->data(list->index(1), MaskItemListModel::SelectedRole).toBool());
        const QRectF before = list->maskRectAt(2, now).second;
        ASSERT_TRUE(ClickItem(findItem(window, "maskingPlayButton")));
        EXPECT_TRUE(player->isTracking());
        ASSERT_TRUE(waitFor([&] { return player->position() > now + 1500; }, 20000));
        ASSERT_TRUE(ClickItem(findItem(window, "maskingPlayButton")));
        EXPECT_FALSE(player->isTracking());
        const QRectF after = list->maskRectAt(2, player->position()).second;
        const double moved = (after.x() - before.x()) * 320;
        const double expected = (player->position() - now) / 1000.0 * 30;
        EXPECT_NEAR(moved, expected, 12) << "tracked from " << before.x() << " to " << after.x();
        // Chosen again, the row lets go of its mask.
        ASSERT_TRUE(ClickItem(findItem(window, "maskCrop2")));
        EXPECT_FALSE(list->data(list->index(1), MaskItemListModel::SelectedRole).toBool());

        // The paint controls show how the player paints: at first, and when
        // it is told from elsewhere; a colour field naming no colour goes
        // back to the colour.
        const auto shown = [&](const char* name, const char* property) {
            QQuickItem* item = findItem(window, name);
            return item ? item->property(property) : QVariant();
        };
        EXPECT_TRUE(shown("maskingMosaicButton", "checked").toBool());
        EXPECT_FALSE(shown("maskingSolidButton", "checked").toBool());
        EXPECT_TRUE(shown("maskingInsideButton", "checked").toBool());
        EXPECT_EQ(shown("maskingColorField", "text").toString(), QStringLiteral("#FF00FF"));
        player->setMaskPaintType(MaskPainter::Solid);
        player->setMaskInclude(false);
        player->setMaskRGBColor(QStringLiteral("#cc601a"));
        EXPECT_TRUE(shown("maskingSolidButton", "checked").toBool());
        EXPECT_FALSE(shown("maskingMosaicButton", "checked").toBool());
        EXPECT_TRUE(shown("maskingOutsideButton", "checked").toBool());
        EXPECT_FALSE(shown("maskingInsideButton", "checked").toBool());
        EXPECT_EQ(shown("maskingColorField", "text").toString(), QStringLiteral("#CC601A"));
        QQuickItem* colorField = findItem(window, "maskingColorField");
        ASSERT_NE(colorField, nullptr);
        colorField->setProperty("text", QStringLiteral("no colour"));
        QMetaObject::invokeMethod(colorField, "editingFinished");
        EXPECT_EQ(shown("maskingColorField", "text").toString(), QStringLiteral("#CC601A"));
        player->setMaskInclude(true);

        // The preview, solid, inside.
        player->setMaskPaintType(MaskPainter::Solid);
        player->setMaskRGBColor(QStringLiteral("#CC601A"));
        EXPECT_TRUE(shown("maskingSolidButton", "checked").toBool());
        player->setMaskPreviewOn(true);
        waitFor([] { return false; }, 500);
        if (pictures) {
            EXPECT_TRUE(saveScreenshot(window, QStringLiteral("masking_window")));
        }

        // The masked copy from the window's export controls; once written,
        // its folder opens with the desktop's handler.
        findItem(window, "maskingExportFolder")->setProperty("text", QString::fromStdString(dir.path()));
        findItem(window, "maskingExportFormat")->setProperty("currentIndex", 1);
        EXPECT_FALSE(visibleItem(window, "maskingExportOpenFolder"));
        QQuickItem* exportButton = findItem(window, "maskingExportButton");
        ASSERT_NE(exportButton, nullptr);
        ASSERT_TRUE(exportButton->property("enabled").toBool());
        ASSERT_TRUE(ClickItem(exportButton));
        ASSERT_TRUE(waitFor([&] {
            return player->maskingExportProgressModel() && player->maskingExportProgressModel()->progress() == 100;
        }));
        EXPECT_FALSE(player->maskingExportProgressModel()->failed());
        EXPECT_TRUE(waitFor([&] {
            return findItem(window, "maskingExportState")->property("text").toString() == QStringLiteral("Success");
        }));
        EXPECT_FALSE(QDir(QString::fromStdString(dir.path()))
                         .entryList({QStringLiteral("Export(Masked)*.mkv")}, QDir::Files)
                         .isEmpty());
        ASSERT_TRUE(waitFor([&] { return visibleItem(window, "maskingExportOpenFolder"); }));
        if (pictures) {
            EXPECT_TRUE(saveScreenshot(window, QStringLiteral("masking_window_exported")));
        }
        ASSERT_TRUE(ClickItem(findItem(window, "maskingExportOpenFolder")));
        ASSERT_EQ(opener.opened.size(), 1);
        EXPECT_EQ(QDir(opener.opened.first().toLocalFile()).canonicalPath(), QDir(QString::fromStdString(dir.path())).canonicalPath());
        emit host.closeAll();
        EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    CorvaneMediaPlayer::setTrackerFactory({});
    if (!pictures)
        CorvaneTest::RunThisTestUnderXvfb("MaskingWindow.MasksDrawnTrackedPreviewedAndExported");
}

// An automatic mask on an export of an MJPEG camera (its pictures decode
// full range, the JPEG flag set) follows the square from the first picture
// on, started and stopped with the window's play button; the tracking
// failure notice stays hidden.
TEST(MaskingWindow, AnAutomaticMaskFollowsTheSquareOfAnMjpegExport)
{
    // Every picture decoded, whatever the machine's load: the overload
    // protection would keep the decoder to key frames, and the square would
    // jump from one to the next instead of moving.
    const EveryPictureDecoded everyPicture;
    CorvaneTest::TempDir dir;
    const QString file = MovingSquareExport(dir.path(), QString(), Codec::Mjpeg);
    ASSERT_FALSE(file.isEmpty());
    CorvaneMediaPlayer::setTrackerFactory([](QObject* parent) { return new CvAutoTracker(parent); });
    {
        Corvane::Viewer::MaskingParentWindow host;
        emit host.maskingView_Open();
        QQuickWindow* window = nullptr;
        ASSERT_TRUE(waitFor([&] { return (window = maskingWindow()) && window->isVisible(); }));
        ASSERT_TRUE(waitFor([&] { return window->property("grid").value<QObject*>() != nullptr; }));
        // The file dialog is the platform's: the file is handed over as it
        // would hand it.
        ASSERT_TRUE(OpenFile(window, file));
        ASSERT_TRUE(waitFor([&] { return PlayerOf(window) != nullptr; }));
        CorvaneMediaPlayer* player = PlayerOf(window);
        ASSERT_TRUE(waitFor([&] { return player->videoOutSize().width() > 0 && player->position() >= kT0; }));
        QQuickItem* play = findItem(window, "maskingPlayButton");
        ASSERT_NE(play, nullptr);
        if (player->playbackState() == CorvaneMediaPlayer::PlayingState)
            ASSERT_TRUE(ClickItem(play));
        for (qint64 last = -1, round = 0; last != player->position() && round < 20; ++round) {
            last = player->position();
            waitFor([] { return false; }, 300);
        }
        // The tile's picture (where the tile shows it, whichever item draws it).
        auto* video = qobject_cast<QQuickItem*>(TileOf(window));
        ASSERT_NE(video, nullptr);
        ASSERT_TRUE(waitFor([&] { return video->property("contentRect").toRectF().width() > 0; }));

        const qint64 now = player->position();
        const double squareX = (20 + (now - kT0) / 1000.0 * 30) / 320.0;
        findItem(window, "maskingKindBox")->setProperty("currentIndex", 2);
        Drag(window, PicturePoint(video, squareX - 0.01, 100 / 240.0 - 0.01),
             PicturePoint(video, squareX + 40 / 320.0 + 0.01, 140 / 240.0 + 0.01));
        MaskItemListModel* list = player->maskItemListModel();
        ASSERT_EQ(list->rowCount(), 1);
        QQuickItem* row = nullptr;
        ASSERT_TRUE(waitFor([&] { return (row = findItem(window, "maskRow1")) && row->isVisible(); }));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, row->mapToScene(QPointF(3, 3)).toPoint());
        ASSERT_TRUE(list->data(list->index(0), MaskItemListModel::SelectedRole).toBool());
        const QRectF before = list->maskRectAt(1, now).second;

        ASSERT_TRUE(ClickItem(play));
        EXPECT_TRUE(waitFor([&] { return player->isTracking(); }));
        ASSERT_TRUE(waitFor([&] { return player->position() > now + 1500 || !player->isTracking(); }, 20000));
        EXPECT_TRUE(player->isTracking());
        ASSERT_TRUE(ClickItem(play));
        EXPECT_FALSE(visibleItem(window, "maskingTrackingFailText"));
        const QRectF after = list->maskRectAt(1, player->position()).second;
        const double moved = (after.x() - before.x()) * 320;
        const double expected = (player->position() - now) / 1000.0 * 30;
        EXPECT_GT(expected, 30);
        EXPECT_NEAR(moved, expected, 12) << "tracked from " << before.x() << " to " << after.x();
        emit host.closeAll();
        EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
    }
    CorvaneMediaPlayer::setTrackerFactory({});
}

// A locked file asks for its password in the grid and then plays; a mask's
// row picks the seconds it covers; a part of the file picked to the
// millisecond is exported as a .kvx locked with a password of its own.
TEST(MaskingWindow, ALockedFileOpensMasksTakeTheirSecondsAndARangeIsExportedLocked)
{
    CorvaneTest::TempDir dir;
    const QString file = MovingSquareExport(dir.path(), QStringLiteral("Source-Key1"));
    ASSERT_FALSE(file.isEmpty());
    Corvane::Viewer::MaskingParentWindow host;
    emit host.maskingView_Open();
    QQuickWindow* window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = maskingWindow()) && window->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return window->property("grid").value<QObject*>() != nullptr; }));
    ASSERT_TRUE(OpenFile(window, file));
    ASSERT_TRUE(waitFor([&] { return PlayerOf(window) != nullptr; }));
    CorvaneMediaPlayer* player = PlayerOf(window);
    ASSERT_TRUE(waitFor([&] { return player->status() == CorvaneMediaPlayer::Failed_PasswordRequired; }));
    ASSERT_TRUE(waitFor([&] { return visibleItem(window, "gridPasswordField"); }));
    findItem(window, "gridPasswordField")->setProperty("text", QStringLiteral("Source-Key1"));
    ASSERT_TRUE(ClickItem(findItem(window, "gridPasswordOk")));
    ASSERT_TRUE(ShowStill(player));
    EXPECT_FALSE(visibleItem(window, "gridPasswordField"));

    // The range: the whole file at first (5.96 s), then 2.25 s to 4.5 s as
    // typed; the start cannot pass the end, the end not the file.
    QQuickItem* from = findItem(window, "maskingExportFrom");
    QQuickItem* to = findItem(window, "maskingExportTo");
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    ASSERT_TRUE(waitFor([&] { return to->property("text").toString() == QStringLiteral("0:00:05.960"); }))
        << to->property("text").toString().toStdString();
    EXPECT_EQ(from->property("text").toString(), QStringLiteral("0:00:00.000"));
    auto type = [&](QQuickItem* field, const QString& text) {
        field->setProperty("text", text);
        QMetaObject::invokeMethod(field, "editingFinished");
        return field->property("text").toString();
    };
    EXPECT_EQ(type(to, QStringLiteral("9")), QStringLiteral("0:00:05.960"));
    EXPECT_EQ(type(to, QStringLiteral("4.5")), QStringLiteral("0:00:04.500"));
    EXPECT_EQ(type(from, QStringLiteral("5")), QStringLiteral("0:00:04.500"));
    EXPECT_EQ(type(from, QStringLiteral("later")), QStringLiteral("0:00:04.500"));
    EXPECT_EQ(type(from, QStringLiteral("0:02.25")), QStringLiteral("0:00:02.250"));

    // A fixed mask covers the whole file; its row narrows it to seconds 1
    // to 5, never past the file's end, renames it and hides it.
    QMetaObject::invokeMethod(window, "addMask", Q_ARG(QVariant, 0), Q_ARG(QVariant, 0.1), Q_ARG(QVariant, 0.1),
                              Q_ARG(QVariant, 0.2), Q_ARG(QVariant, 0.2));
    MaskItemListModel* list = player->maskItemListModel();
    ASSERT_EQ(list->rowCount(), 1);
    const QVariantList fileSpan = player->maskingExportSpan();
    ASSERT_EQ(fileSpan.size(), 2);
    const qint64 first = fileSpan[0].toLongLong(), last = fileSpan[1].toLongLong();
    auto maskTime = [&](MaskItemListModel::Role role) { return list->data(list->index(0), role).toLongLong(); };
    EXPECT_EQ(maskTime(MaskItemListModel::StartTimeRole), first);
    EXPECT_EQ(maskTime(MaskItemListModel::EndTimeRole), last);
    ASSERT_TRUE(waitFor([&] { return findItem(window, "maskStart1") && findItem(window, "maskEnd1"); }));
    EXPECT_EQ(findItem(window, "maskStart1")->property("value").toInt(), 0);
    EXPECT_EQ(findItem(window, "maskEnd1")->property("value").toInt(), 6);
    auto edit = [&](const char* name, const char* property, const QVariant& value, const char* signal) {
        QQuickItem* editor = findItem(window, name);
        return editor && editor->setProperty(property, value) && QMetaObject::invokeMethod(editor, signal);
    };
    ASSERT_TRUE(edit("maskStart1", "value", 1, "valueModified"));
    ASSERT_TRUE(edit("maskEnd1", "value", 9, "valueModified"));
    EXPECT_EQ(maskTime(MaskItemListModel::StartTimeRole), first + 1000);
    EXPECT_EQ(maskTime(MaskItemListModel::EndTimeRole), last);
    ASSERT_TRUE(edit("maskEnd1", "value", 5, "valueModified"));
    EXPECT_EQ(maskTime(MaskItemListModel::EndTimeRole), first + 5000);
    ASSERT_TRUE(edit("maskName1", "text", QStringLiteral("Plate"), "editingFinished"));
    EXPECT_EQ(list->data(list->index(0), MaskItemListModel::MaskNameRole).toString(), QStringLiteral("Plate"));
    ASSERT_TRUE(edit("maskVisible1", "checked", false, "toggled"));
    EXPECT_FALSE(list->data(list->index(0), MaskItemListModel::VisibleRole).toBool());

    // Locked output: no export until the password is given.
    findItem(window, "maskingExportFolder")->setProperty("text", QString::fromStdString(dir.path()));
    findItem(window, "maskingExportSigned")->setProperty("checked", false);
    QQuickItem* exportButton = findItem(window, "maskingExportButton");
    ASSERT_NE(exportButton, nullptr);
    findItem(window, "maskingExportUsePassword")->setProperty("checked", true);
    EXPECT_FALSE(exportButton->property("enabled").toBool());
    findItem(window, "maskingExportPassword")->setProperty("text", QStringLiteral("Copy-Key2"));
    ASSERT_TRUE(exportButton->property("enabled").toBool());
    ASSERT_TRUE(ClickItem(exportButton));
    ASSERT_TRUE(waitFor([&] {
        return player->maskingExportProgressModel()
            && (player->maskingExportProgressModel()->progress() == 100
                || player->maskingExportProgressModel()->failed());
    }));
    ASSERT_FALSE(player->maskingExportProgressModel()->failed());
    const QStringList written = QDir(QString::fromStdString(dir.path()))
                                    .entryList({QStringLiteral("Export(Masked)*.kvx")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);

    // The copy wants its own password and holds 2.25 s to 4.5 s: its first
    // picture is the one at 2.28 s (pictures every 40 ms), its last the one
    // at 4.48 s.
    CorvaneMediaPlayer copy;
    copy.setLocalResourceType(QUrl::fromLocalFile(QString::fromStdString(dir.path()) + QLatin1Char('/') + written.first()));
    copy.open();
    ASSERT_TRUE(waitFor([&] { return copy.status() == CorvaneMediaPlayer::Failed_PasswordRequired; }));
    copy.checkPassword(QStringLiteral("Source-Key1"));
    waitFor([] { return false; }, 500);
    EXPECT_NE(copy.status(), CorvaneMediaPlayer::Loaded);
    copy.checkPassword(QStringLiteral("Copy-Key2"));
    ASSERT_TRUE(waitFor([&] { return copy.maskingExportSpan().size() == 2; }));
    const QVariantList span = copy.maskingExportSpan();
    std::printf("masked copy: %lld..%lld ms after the source's start\n", span[0].toLongLong() - kT0,
                span[1].toLongLong() - kT0);
    EXPECT_GE(span[0].toLongLong() - kT0, 2250);
    EXPECT_LE(span[0].toLongLong() - kT0, 2290);
    EXPECT_GE(span[1].toLongLong() - kT0, 4440);
    EXPECT_LE(span[1].toLongLong() - kT0, 4500);
    copy.close();
    emit host.closeAll();
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
}

// Masks drawn on the file are not lost without a word: closing its tile,
// pressing Delete, closing the window and opening another file each ask
// first; refused, nothing happens; "Don't ask again." holds from then on.
TEST(MaskingWindow, MasksAreDroppedOnlyOnceTheUserAgreed)
{
    CorvaneTest::TempDir dir;
    const QString file = MovingSquareExport(dir.path());
    ASSERT_FALSE(file.isEmpty());
    const QString other = QString::fromStdString(dir.file("Other.kvx"));
    ASSERT_TRUE(QFile::copy(file, other));
    Corvane::Viewer::MaskingParentWindow host;
    emit host.maskingView_Open();
    QQuickWindow* window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = maskingWindow()) && window->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return window->property("grid").value<QObject*>() != nullptr; }));
    QObject* grid = window->property("grid").value<QObject*>();
    auto withMask = [&] {
        CorvaneMediaPlayer* player = PlayerOf(window);
        if (!ShowStill(player))
            return false;
        QMetaObject::invokeMethod(window, "addMask", Q_ARG(QVariant, 1), Q_ARG(QVariant, 0.1), Q_ARG(QVariant, 0.1),
                                  Q_ARG(QVariant, 0.2), Q_ARG(QVariant, 0.2));
        return player->maskItemListModel()->rowCount() == 1;
    };
    auto asked = [&] { return waitFor([&] { return visibleItem(window, "maskDropText"); }, 5000); };
    auto answer = [&](const char* button) {
        return ClickItem(findItem(window, button)) && waitFor([&] { return !visibleItem(window, "maskDropText"); });
    };
    ASSERT_TRUE(OpenFile(window, file));
    ASSERT_TRUE(waitFor([&] { return PlayerOf(window) != nullptr; }));
    ASSERT_TRUE(withMask());
    QObject* tile = TileOf(window);

    // The tile's close button, then Delete: asked, refused, kept.
    ASSERT_TRUE(waitFor([&] { return visibleItem(window, "tileCloseButton"); }));
    ASSERT_TRUE(ClickItem(findItem(window, "tileCloseButton")));
    ASSERT_TRUE(asked());
    EXPECT_TRUE(findItem(window, "maskDropText")->property("text").toString().contains(
        QStringLiteral("All mask settings will be deleted after close video.\nDo you wish to continue?")));
    ASSERT_TRUE(answer("maskDropCancel"));
    EXPECT_EQ(TileOf(window), tile);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      PicturePoint(qobject_cast<QQuickItem*>(TileOf(window)), 0.9, 0.9)); // too small for a mask
    QTest::keyClick(window, Qt::Key_Delete);
    ASSERT_TRUE(asked());
    ASSERT_TRUE(answer("maskDropCancel"));
    EXPECT_EQ(TileOf(window), tile);
    EXPECT_EQ(PlayerOf(window)->maskItemListModel()->rowCount(), 1);

    // Closing the window: asked; agreed, it closes and shows nothing the
    // next time.
    window->close();
    ASSERT_TRUE(asked());
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(answer("maskDropOk"));
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    emit host.maskingView_Open();
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    EXPECT_EQ(grid->property("itemCount").toInt(), 0);

    // Another file dropped on one with masks: asked; agreed with "Don't ask
    // again.", the other file replaces it, with no masks.
    ASSERT_TRUE(OpenFile(window, file));
    ASSERT_TRUE(waitFor([&] { return PlayerOf(window) != nullptr; }));
    ASSERT_TRUE(withMask());
    tile = TileOf(window);
    EXPECT_FALSE(DropUrls(window, findItem(window, "gridDropArea"), {QUrl::fromLocalFile(other)}));
    ASSERT_TRUE(asked());
    EXPECT_EQ(TileOf(window), tile);
    findItem(window, "maskDropDontAsk")->setProperty("checked", true);
    ASSERT_TRUE(answer("maskDropOk"));
    ASSERT_TRUE(waitFor([&] { return TileOf(window) && TileOf(window) != tile; }));
    EXPECT_EQ(grid->property("itemCount").toInt(), 1);
    EXPECT_TRUE(TileOf(window)->property("itemModel").value<QObject*>()->property("localResource").toUrl().toLocalFile()
                    .endsWith(QStringLiteral("Other.kvx")));
    ASSERT_TRUE(withMask());
    // From then on: no question.
    window->close();
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_FALSE(visibleItem(window, "maskDropText"));
    emit host.closeAll();
}

// The monitoring view's shortcut box opens the masking window. Like the
// other tests of whole viewer windows it runs under Xvfb (where the window
// system's libraries keep allocations to the end of the process).
TEST(MaskingWindow, TheShortcutBoxOpensIt)
{
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        CorvaneTest::RunThisTestUnderXvfb("MaskingWindow.TheShortcutBoxOpensIt");
        return;
    }
    auto handler = std::make_unique<Corvane::Viewer::MultiWindowHandler>();
    handler->initializeNewWindow(true);
    QObject* root = handler->window(handler->windowKeys().first())->rootWindow();
    handler->Request(CorvaneViewerDefine::MakeViewerRequest(CorvaneViewerDefine::ViewerRequest::ShowMonitoringView));
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "monitoringView"); }));
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "shortcutMaskingButton"); }));
    // The first click on a window that has just got the focus may only
    // activate it.
    QQuickWindow* window = nullptr;
    EXPECT_TRUE(waitFor(
        [&] {
            ClickItem(findItem(root, "shortcutMaskingButton"));
            return waitFor([&] { return (window = maskingWindow()) && window->isVisible(); }, 1000);
        },
        10000));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Masking"));
    handler->maskingView_Close();
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
    handler->exitProgram(false);
    waitFor([&] { return handler->windowCount() == 0; });
    handler.reset();
}

#include "MaskingWindowTest.moc"
