// The masking window in its host: it opens on the host's signal, shows an
// export file in masking mode, turns a rectangle drawn with the mouse into a
// mask, paints its preview, lets an automatic mask follow a moving square
// and writes the masked copy. Drawn under Xvfb for its picture.

#include "../../CorvaneMediaFramework/Support/MediaFixtures.h"
#include "MaskingParentWindow.h"
#include "MultiWindow.h"
#include "MultiWindowHandler.h"
#include "ViewerRequest.h"
#include "WindowTestSupport.h"

#include <Masking/AutoTracker/CvAutoTracker.h>
#include <Masking/MaskItemListModel.h>
#include <Masking/MaskingExportProgressModel.h>
#include <MediaWriter/KvxFileOutContext.h>
#include <MediaWriter/KvxFileParam.h>
#include <Player/CorvaneMediaPlayer.h>
#include <TestSupport.h>

#include <QuickScreens.h>

#include <gtest/gtest.h>

#include <QDir>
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
    const bool pictures = qgetenv("QT_QPA_PLATFORM") != "offscreen";
    CorvaneTest::TempDir dir;
    const QString file = MovingSquareExport(dir.path());
    ASSERT_FALSE(file.isEmpty());
    CorvaneMediaPlayer::setTrackerFactory([](QObject* parent) { return new CvAutoTracker(parent); });

    {
        Corvane::Viewer::MaskingParentWindow host;
        emit host.maskingView_Open();
        QQuickWindow* window = nullptr;
        ASSERT_TRUE(waitFor([&] { return (window = maskingWindow()) && window->isVisible(); }));
        auto* player = qobject_cast<CorvaneMediaPlayer*>(window->property("player").value<QObject*>());
        ASSERT_NE(player, nullptr);
        QVariant opened;
        QMetaObject::invokeMethod(window, "openFile", Q_RETURN_ARG(QVariant, opened),
                                  Q_ARG(QVariant, QUrl::fromLocalFile(file)));
        ASSERT_TRUE(opened.toBool());
        ASSERT_TRUE(waitFor([&] { return player->videoOutSize().width() > 0 && player->position() >= kT0; }));
        player->pause();
        // Pictures decoded before the pause may still arrive: the masks are
        // drawn on the one that stays.
        for (qint64 last = -1, round = 0; last != player->position() && round < 20; ++round) {
            last = player->position();
            waitFor([] { return false; }, 300);
        }
        ASSERT_TRUE(player->enableMaskingMode());
        QQuickItem* video = findItem(window, "maskingVideo");
        ASSERT_NE(video, nullptr);
        ASSERT_TRUE(waitFor([&] { return video->property("contentRect").toRectF().width() > 0; }));

        // A fixed mask in the upper left, drawn with the mouse.
        Drag(window, PicturePoint(video, 0.05, 0.05), PicturePoint(video, 0.30, 0.25));
        MaskItemListModel* list = player->maskItemListModel();
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ(list->data(list->index(0), MaskItemListModel::MaskNameRole).toString(),
                  QStringLiteral("Mask 1 (Fixed)"));
        EXPECT_TRUE(waitFor([&] { return visibleItem(window, "maskOutline1"); }));

        // An automatic mask on the square, which then follows it.
        const qint64 now = player->position();
        const double squareX = (20 + (now - kT0) / 1000.0 * 30) / 320.0;
        findItem(window, "maskingKindBox")->setProperty("currentIndex", 2);
        Drag(window, PicturePoint(video, squareX - 0.01, 100 / 240.0 - 0.01),
             PicturePoint(video, squareX + 40 / 320.0 + 0.01, 140 / 240.0 + 0.01));
        ASSERT_EQ(list->rowCount(), 2);
        list->setSelectedTrueByIndex(1);
        const QRectF before = list->maskRectAt(2, now).second;
        player->startTracking();
        player->play();
        ASSERT_TRUE(waitFor([&] { return player->position() > now + 1500; }, 20000));
        player->pause();
        EXPECT_FALSE(player->isTracking());
        const QRectF after = list->maskRectAt(2, player->position()).second;
        const double moved = (after.x() - before.x()) * 320;
        const double expected = (player->position() - now) / 1000.0 * 30;
        EXPECT_NEAR(moved, expected, 12) << "tracked from " << before.x() << " to " << after.x();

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

        // The masked copy from the window's export controls.
        findItem(window, "maskingExportFolder")->setProperty("text", QString::fromStdString(dir.path()));
        findItem(window, "maskingExportFormat")->setProperty("currentIndex", 1);
        QQuickItem* exportButton = findItem(window, "maskingExportButton");
        ASSERT_NE(exportButton, nullptr);
        ASSERT_TRUE(exportButton->property("enabled").toBool());
        QMetaObject::invokeMethod(exportButton, "clicked");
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
        emit host.closeAll();
        EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
    }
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
    CorvaneTest::TempDir dir;
    const QString file = MovingSquareExport(dir.path(), QString(), Codec::Mjpeg);
    ASSERT_FALSE(file.isEmpty());
    CorvaneMediaPlayer::setTrackerFactory([](QObject* parent) { return new CvAutoTracker(parent); });
    {
        Corvane::Viewer::MaskingParentWindow host;
        emit host.maskingView_Open();
        QQuickWindow* window = nullptr;
        ASSERT_TRUE(waitFor([&] { return (window = maskingWindow()) && window->isVisible(); }));
        auto* player = qobject_cast<CorvaneMediaPlayer*>(window->property("player").value<QObject*>());
        ASSERT_NE(player, nullptr);
        // The file dialog is the platform's: the file is handed over as it
        // would hand it.
        QVariant opened;
        QMetaObject::invokeMethod(window, "openFile", Q_RETURN_ARG(QVariant, opened),
                                  Q_ARG(QVariant, QUrl::fromLocalFile(file)));
        ASSERT_TRUE(opened.toBool());
        ASSERT_TRUE(waitFor([&] { return player->videoOutSize().width() > 0 && player->position() >= kT0; }));
        QQuickItem* play = findItem(window, "maskingPlayButton");
        ASSERT_NE(play, nullptr);
        if (player->playbackState() == CorvaneMediaPlayer::PlayingState)
            ASSERT_TRUE(ClickItem(play));
        for (qint64 last = -1, round = 0; last != player->position() && round < 20; ++round) {
            last = player->position();
            waitFor([] { return false; }, 300);
        }
        QQuickItem* video = findItem(window, "maskingVideo");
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

// A locked file asks for its password in the window and then plays; a
// mask's row picks the seconds it covers; a part of the file picked by
// seconds is exported as a .kvx locked with a password of its own.
TEST(MaskingWindow, ALockedFileOpensMasksTakeTheirSecondsAndARangeIsExportedLocked)
{
    CorvaneTest::TempDir dir;
    const QString file = MovingSquareExport(dir.path(), QStringLiteral("Source-Key1"));
    ASSERT_FALSE(file.isEmpty());
    Corvane::Viewer::MaskingParentWindow host;
    emit host.maskingView_Open();
    QQuickWindow* window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = maskingWindow()) && window->isVisible(); }));
    auto* player = qobject_cast<CorvaneMediaPlayer*>(window->property("player").value<QObject*>());
    ASSERT_NE(player, nullptr);
    QVariant opened;
    QMetaObject::invokeMethod(window, "openFile", Q_RETURN_ARG(QVariant, opened),
                              Q_ARG(QVariant, QUrl::fromLocalFile(file)));
    ASSERT_TRUE(opened.toBool());
    ASSERT_TRUE(waitFor([&] { return player->status() == CorvaneMediaPlayer::Failed_PasswordRequired; }));
    ASSERT_TRUE(waitFor([&] { return visibleItem(window, "maskingSourcePasswordEntry"); }));
    findItem(window, "maskingSourcePassword")->setProperty("text", QStringLiteral("Source-Key1"));
    QMetaObject::invokeMethod(findItem(window, "maskingSourcePasswordOk"), "clicked");
    ASSERT_TRUE(waitFor([&] { return player->videoOutSize().width() > 0 && player->position() >= kT0; }));
    EXPECT_FALSE(visibleItem(window, "maskingSourcePasswordEntry"));
    player->pause();

    // The range: the whole file at first (5.96 s: 6 whole seconds), then
    // seconds 2 to 4; the start cannot pass the end.
    ASSERT_TRUE(waitFor([&] { return window->property("spanSeconds").toInt() == 6; }));
    QQuickItem* from = findItem(window, "maskingExportFrom");
    QQuickItem* to = findItem(window, "maskingExportTo");
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(from->property("value").toInt(), 0);
    EXPECT_EQ(to->property("value").toInt(), 6);
    to->setProperty("value", 4);
    from->setProperty("value", 2);
    EXPECT_EQ(from->property("to").toInt(), 4);
    EXPECT_EQ(to->property("from").toInt(), 2);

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
    QMetaObject::invokeMethod(exportButton, "clicked");
    ASSERT_TRUE(waitFor([&] {
        return player->maskingExportProgressModel()
            && (player->maskingExportProgressModel()->progress() == 100
                || player->maskingExportProgressModel()->failed());
    }));
    ASSERT_FALSE(player->maskingExportProgressModel()->failed());
    const QStringList written = QDir(QString::fromStdString(dir.path()))
                                    .entryList({QStringLiteral("Export(Masked)*.kvx")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);

    // The copy wants its own password and holds seconds 2 to 4 (the job
    // runs a second past the end it is given).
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
    EXPECT_NEAR(span[0].toLongLong() - kT0, 2000, 100);
    EXPECT_GE(span[1].toLongLong() - kT0, 3900);
    EXPECT_LE(span[1].toLongLong() - kT0, 5100);
    copy.close();
    emit host.closeAll();
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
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
