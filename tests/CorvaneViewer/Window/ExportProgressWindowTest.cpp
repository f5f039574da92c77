// The export progress window in the popup host, filled by exports started
// as the export dialog starts them (the hook's call on the shared model),
// over the process's job list and a stand-in core; drawn under Xvfb for its
// picture, and opening a job's folder through the desktop's handler (a fake
// xdg-open on PATH).

#include "../../CorvaneMediaFramework/MediaControl/FakeMediaCoreLink.h"
#include "PopupParentWindow.h"
#include "WindowObjectRegistry.h"
#include "WindowTestSupport.h"

#include <Export/ExportMediaItem.h>
#include <Export/ExportVideoProgressModel.h>
#include <Export/FileWriteManager.h>
#include <MediaControl/ExportMediaControl.h>
#include <MediaWriter/FileWriterBase.h>
#include <TestSupport.h>

#include <QuickScreens.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QVariantMap>

#include <string>
#include <vector>

using namespace WindowTest;
using Corvane::Media::ExportMediaControl;
using Corvane::Media::ExportMediaItem;
using Corvane::Media::ExportVideoProgressModel;
using Corvane::Media::FileWriteManager;
using Corvane::Media::FileWriterBase;

namespace {

QVariantMap Request(const std::string& device, int overlappedIndex, const std::string& folder)
{
    return {{"deviceId", QString::fromStdString(device)},
            {"channelId", "1"},
            {"trackId", overlappedIndex},
            {"overlappedIndex", overlappedIndex},
            {"startTime", 1700000000000LL},
            {"endTime", 1700000060000LL},
            {"fileDir", QString::fromStdString(folder)},
            {"fileName", "clip.mkv"},
            {"highResolution", true}};
}

} // namespace

TEST(ExportProgressWindow, ShowsHookStartedExportsAndOpensTheirFolder)
{
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        CorvaneTest::RunThisTestUnderXvfb("ExportProgressWindow.ShowsHookStartedExportsAndOpensTheirFolder",
                                          QStringLiteral("-screen 0 1280x800x24"));
        return;
    }
    // The desktop's handler is a script that notes what it was asked to open.
    CorvaneTest::TempDir bin;
    CorvaneTest::TempDir out;
    const std::string opened = bin.file("opened.txt");
    CorvaneTest::WriteFile(bin.file("xdg-open"), "#!/bin/sh\necho \"$@\" > '" + opened + "'\n");
    QFile::setPermissions(QString::fromStdString(bin.file("xdg-open")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QByteArray::fromStdString(bin.path()) + ":" + qgetenv("PATH"));

    auto link = std::make_shared<MediaControlTest::FakeMediaCoreLink>();
    link->AddChannel("dev-1");
    link->AddChannel("dev-2");
    link->channels["dev-2/1"].name = "Parking";
    FileWriteManager& manager = FileWriteManager::instance();
    manager.setCoreLink(link);
    manager.setItemSetup([](ExportMediaItem& item) {
        item.setControlSetup([](ExportMediaControl& control) { control.setReceiveTimeoutMsec(600000); });
    });
    std::vector<ExportMediaItem*> jobs;
    const auto added = QObject::connect(&manager, &FileWriteManager::exportMediaItemAdded,
                                        [&jobs](ExportMediaItem* item) { jobs.push_back(item); });

    Corvane::Viewer::PopupParentWindow popup;
    ASSERT_FALSE(popup.engine()->rootObjects().isEmpty());
    auto* window = popup.engine()->rootObjects().first()->findChild<QQuickWindow*>("exportProgressWindow");
    ASSERT_NE(window, nullptr);
    auto* model = qobject_cast<ExportVideoProgressModel*>(
        Corvane::Viewer::WindowObjectRegistry::shared(QStringLiteral("exportVideoProgressModel")));
    ASSERT_NE(model, nullptr);

    // The dialog's call, as the hook makes it: two tracks of one channel and
    // a second channel.
    for (int track : {0, 1})
        QMetaObject::invokeMethod(model, "startExport", Q_ARG(QVariantMap, Request("dev-1", track, out.path())));
    QMetaObject::invokeMethod(model, "startExport", Q_ARG(QVariantMap, Request("dev-2", -1, out.path())));
    emit popup.exportProgressView_Open();
    ASSERT_TRUE(waitFor([&] { return window->isVisible() && model->rowCount() == 3 && jobs.size() == 3; }));

    emit jobs[0]->control()->progressChanged(40);
    emit jobs[2]->control()->writeFinished(FileWriterBase::NoError);
    ASSERT_TRUE(waitFor([&] {
        return model->data(model->index(0), ExportVideoProgressModel::ProgressRole).toInt() == 40
               && model->data(model->index(2), ExportVideoProgressModel::ProgressRole).toInt() == 100;
    }));
    ASSERT_TRUE(waitFor([&] { return visibleItem(window, "exportOpenFolderButton2"); }));
    EXPECT_EQ(model->data(model->index(1), ExportVideoProgressModel::NameRole).toString(),
              QStringLiteral("Door (Overlapped 1)"));
    EXPECT_EQ(model->data(model->index(2), ExportVideoProgressModel::NameRole).toString(), QStringLiteral("Parking"));
    EXPECT_TRUE(visibleItem(window, "exportStopButton0"));
    EXPECT_TRUE(visibleItem(window, "exportStopButton1"));
    EXPECT_TRUE(saveScreenshot(window, QStringLiteral("export_progress_window")));

    model->openFilePath(2);
    // The script creates its file before it writes the line: wait for the line.
    ASSERT_TRUE(waitFor([&] { return CorvaneTest::ReadFile(opened).find('\n') != std::string::npos; }, 10000));
    EXPECT_NE(CorvaneTest::ReadFile(opened).find("file://" + out.path()), std::string::npos)
        << CorvaneTest::ReadFile(opened);

    model->stopAllExportItem();
    EXPECT_TRUE(waitFor([&] { return model->exportFinished(); }));
    QObject::disconnect(added);
    manager.setItemSetup({});
    manager.setCoreLink(nullptr);
}
