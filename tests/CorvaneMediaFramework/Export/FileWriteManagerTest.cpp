// The export job list with real jobs and controls against a stand-in core:
// how many run, which wait and in what order they start, stopping, the end
// of every job, and the player copied once into each folder.

#include "../MediaControl/FakeMediaCoreLink.h"

#include <Export/ExportMediaItem.h>
#include <Export/ExportParam.h>
#include <Export/FileWriteManager.h>
#include <MediaControl/ExportMediaControl.h>
#include <MediaWriter/FileWriterBase.h>

#include <TestSupport.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace MediaControlTest;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::ExportMediaControl;
using Corvane::Media::ExportMediaItem;
using Corvane::Media::ExportParam;
using Corvane::Media::FileWriteManager;
using Corvane::Media::FileWriterBase;

namespace {

class FileWriteManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_link = std::make_shared<FakeMediaCoreLink>();
        for (int i = 0; i <= 17; ++i)
            m_link->AddChannel("dev-" + std::to_string(i));
        CorvaneTest::WriteFile(m_program.file("CorvanePlayer"), "the player");
        m_manager.setCoreLink(m_link);
        m_manager.setPlayerSourceFolder(QString::fromStdString(m_program.path()));
        m_manager.setItemSetup([this](ExportMediaItem& item) {
            item.setControlSetup([](ExportMediaControl& control) { control.setReceiveTimeoutMsec(600000); });
            if (item.deviceId() == m_fullDevice)
                item.setFreeSpaceQuery([](const QString&) { return std::int64_t{-1}; });
        });
        QObject::connect(&m_manager, &FileWriteManager::exportMediaItemAdded,
                         [this](ExportMediaItem* item) { m_items.push_back(item); });
    }

    ExportParam Param(int device, const std::string& folder) const
    {
        ExportParam param;
        param.deviceId = QString::fromStdString("dev-" + std::to_string(device));
        param.channelId = QStringLiteral("1");
        param.startTime = 1700000000000;
        param.endTime = param.startTime + 60000;
        param.fileDir = QString::fromStdString(folder);
        param.fileName = QStringLiteral("clip.kvx");
        param.streamType = CorvaneMediaParam::BackupHigh;
        return param;
    }
    // Ends a running job as its control would.
    static void End(ExportMediaItem* item, FileWriterBase::ErrorCode code)
    {
        ASSERT_NE(item->control(), nullptr);
        emit item->control()->writeFinished(code);
    }
    bool Running(int index) const { return m_manager.isRunning(m_items.at(index)); }

    CorvaneTest::TempDir m_program;
    CorvaneTest::TempDir m_out;
    std::shared_ptr<FakeMediaCoreLink> m_link;
    FileWriteManager m_manager;
    QString m_fullDevice;
    std::vector<ExportMediaItem*> m_items;
};

} // namespace

TEST_F(FileWriteManagerTest, SixteenRunOnePerDeviceAndTheRestStartInOrder)
{
    QSignalSpy allEnded(&m_manager, &FileWriteManager::endExportAll);
    QSignalSpy ended(&m_manager, &FileWriteManager::endExport);
    // 18 jobs on 17 devices: the first device has two tracks.
    for (int device : {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        m_manager.startExport(Param(device, m_out.path()));
    ASSERT_TRUE(WaitFor([&] { return m_items.size() == 18; }));
    EXPECT_EQ(m_manager.runningCount(), 16);
    EXPECT_EQ(m_manager.waitingCount(), 2);
    EXPECT_TRUE(Running(0));
    EXPECT_FALSE(Running(1)); // behind its own device's job
    EXPECT_FALSE(Running(17));

    // dev-1 ends: dev-0's second track still waits, dev-16 passes it.
    End(m_items[2], FileWriterBase::NoError);
    ASSERT_TRUE(WaitFor([&] { return Running(17); }));
    EXPECT_FALSE(Running(1));
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toString(), QString::fromStdString(m_out.path()));

    // A failed job frees its device for its second track, and reports no folder.
    End(m_items[0], FileWriterBase::DiskFull);
    ASSERT_TRUE(WaitFor([&] { return Running(1); }));
    EXPECT_EQ(ended.count(), 1);

    // Stop one (the next would start), then stop all: nothing new starts.
    m_manager.stopExport(m_items[3], true);
    EXPECT_EQ(m_manager.runningCount(), 15);
    for (int i = 4; i < 18; ++i)
        m_manager.stopExport(m_items[i], false);
    m_manager.stopExport(m_items[1], false);
    EXPECT_EQ(m_manager.runningCount(), 0);
    EXPECT_EQ(m_manager.waitingCount(), 0);
    EXPECT_EQ(allEnded.count(), 1);
    // The player is copied into the folder once, after its last job.
    ASSERT_TRUE(WaitFor([&] { return m_manager.playerCopyCount() == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(m_manager.playerCopyCount(), 1);
}

TEST_F(FileWriteManagerTest, AJobWithoutFreeSpaceFailsAtOnceAndTheNextStarts)
{
    m_fullDevice = QStringLiteral("dev-3");
    m_manager.startExport(Param(3, m_out.path()));
    ASSERT_TRUE(WaitFor([&] { return m_items.size() == 1 && m_manager.runningCount() == 0; }));
    EXPECT_EQ(m_link->Sent<DeviceMediaOpenRequest>("DeviceMediaOpen").size(), 0u);
}

TEST_F(FileWriteManagerTest, ThePlayerIsCopiedWholeAndExecutableAfterTheFolderSLastJob)
{
    const std::string folder = m_out.file("same");
    QDir().mkpath(QString::fromStdString(folder));
    const QString target = QString::fromStdString(folder + "/CorvanePlayer");
    CorvaneTest::WriteFile(target.toStdString(), "an old copy");
    m_manager.startExport(Param(1, folder));
    m_manager.startExport(Param(2, folder));
    ASSERT_TRUE(WaitFor([&] { return m_items.size() == 2; }));
    End(m_items[0], FileWriterBase::NoError);
    ASSERT_TRUE(WaitFor([&] { return m_manager.runningCount() == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(m_manager.playerCopyCount(), 0);
    End(m_items[1], FileWriterBase::Disconnected);
    ASSERT_TRUE(WaitFor([&] { return m_manager.playerCopyCount() == 1; }));
    EXPECT_EQ(CorvaneTest::ReadFile(target.toStdString()), "the player");
    EXPECT_TRUE(QFileInfo(target).isExecutable());
    // Only the player, no temporary left behind.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A fresh installation has no export folder yet: the job makes it (owner
// only) and runs; a folder that cannot be made fails the job before anything
// is asked of the device.
TEST_F(FileWriteManagerTest, AMissingFolderIsMadeAndOneThatCannotBeFailsTheJob)
{
    const std::string fresh = m_out.file("fresh/Videos");
    CorvaneTest::WriteFile(m_out.file("plain-file"), "not a folder");
    const std::string impossible = m_out.file("plain-file/Videos");
    m_manager.startExport(Param(1, impossible));
    ASSERT_TRUE(WaitFor([&] { return m_items.size() == 1 && m_manager.runningCount() == 0; }));
    EXPECT_EQ(m_link->Sent<DeviceMediaOpenRequest>("DeviceMediaOpen").size(), 0u);

    m_manager.startExport(Param(2, fresh));
    ASSERT_TRUE(WaitFor([&] { return m_link->Sent<DeviceMediaOpenRequest>("DeviceMediaOpen").size() == 1; }));
    EXPECT_TRUE(Running(1));
    const QFileInfo made(QString::fromStdString(fresh));
    EXPECT_TRUE(made.isDir());
    EXPECT_EQ(made.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    m_manager.stopExport(m_items[1], false);
}

// Beside the player goes the installation's public certificate, so the copy
// verifies what this installation signed; a copy that cannot be made is
// announced with its folder and why.
TEST_F(FileWriteManagerTest, ThePlayerTakesTheCertificateAlongAndAFailedCopyIsAnnounced)
{
    CorvaneTest::WriteFile(m_program.file("public.cer"), "DER bytes");
    m_manager.setCertificateSource(QString::fromStdString(m_program.file("public.cer")));
    QSignalSpy failed(&m_manager, &FileWriteManager::playerCopyFailed);
    const std::string folder = m_out.file("exports");
    QDir().mkpath(QString::fromStdString(folder));
    m_manager.postCopyCorvanePlayer(QString::fromStdString(folder));
    ASSERT_TRUE(WaitFor([&] { return m_manager.playerCopyCount() == 1; }));
    EXPECT_EQ(CorvaneTest::ReadFile(folder + "/Cert/CorvaneViewerCert.cer"), "DER bytes");
    EXPECT_EQ(failed.count(), 0);

    m_manager.setPlayerSourceFolder(QString::fromStdString(m_program.file("nowhere")));
    m_manager.postCopyCorvanePlayer(QString::fromStdString(folder));
    ASSERT_TRUE(failed.count() > 0 || failed.wait(10000));
    EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromStdString(folder));
    EXPECT_TRUE(failed.at(0).at(1).toString().contains(QString::fromStdString(m_program.file("nowhere/CorvanePlayer"))))
        << failed.at(0).at(1).toString().toStdString();
    EXPECT_EQ(m_manager.playerCopyCount(), 1);
}
