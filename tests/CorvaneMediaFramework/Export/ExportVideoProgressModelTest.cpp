// The export progress rows over a real job list and real jobs against a
// stand-in core, under the model tester: names, progress, outcomes, stop
// one and stop all.

#include "../MediaControl/FakeMediaCoreLink.h"

#include <Export/ExportMediaItem.h>
#include <Export/ExportParam.h>
#include <Export/ExportVideoProgressModel.h>
#include <Export/FileWriteManager.h>
#include <MediaControl/ExportMediaControl.h>
#include <MediaWriter/FileWriterBase.h>

#include <TestSupport.h>

#include <QAbstractItemModelTester>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace MediaControlTest;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::ExportMediaControl;
using Corvane::Media::ExportMediaItem;
using Corvane::Media::ExportParam;
using Corvane::Media::ExportVideoProgressModel;
using Corvane::Media::FileWriteManager;
using Corvane::Media::FileWriterBase;

namespace {

class ExportProgressModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_link->AddChannel("dev-1");
        m_link->AddChannel("dev-2");
        m_manager.setCoreLink(m_link);
        m_manager.setPlayerSourceFolder(QString::fromStdString(m_out.path()));
        m_manager.setItemSetup([](ExportMediaItem& item) {
            item.setControlSetup([](ExportMediaControl& control) { control.setReceiveTimeoutMsec(600000); });
        });
        QObject::connect(&m_manager, &FileWriteManager::exportMediaItemAdded,
                         [this](ExportMediaItem* item) { m_jobs.push_back(item); });
    }

    void Start(const std::string& device, int overlappedIndex)
    {
        ExportParam param;
        param.deviceId = QString::fromStdString(device);
        param.channelId = QStringLiteral("1");
        param.trackId = overlappedIndex;
        param.overlappedIndex = overlappedIndex;
        param.startTime = 1700000000000;
        param.endTime = param.startTime + 60000;
        param.fileDir = QString::fromStdString(m_out.path());
        param.fileName = QStringLiteral("clip.mkv");
        param.streamType = CorvaneMediaParam::BackupLow;
        m_manager.startExport(param);
    }
    // The folder's last job ended: the player is copied beside the files on
    // the manager's worker, which finds none in this test's source folder and
    // says so to the model. The test waits for that word, so that no report
    // is on its way while the model goes.
    void WaitForThePlayerCopy()
    {
        ASSERT_TRUE(WaitFor([&] { return !m_model.playerCopyProblem().isEmpty(); }));
    }
    QVariant Role(int row, int role) const { return m_model.data(m_model.index(row), role); }
    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < m_model.rowCount(); ++row)
            names << Role(row, ExportVideoProgressModel::NameRole).toString();
        return names;
    }

    CorvaneTest::TempDir m_out;
    std::shared_ptr<FakeMediaCoreLink> m_link = std::make_shared<FakeMediaCoreLink>();
    FileWriteManager m_manager;
    ExportVideoProgressModel m_model{m_manager, m_link};
    QAbstractItemModelTester m_tester{&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::vector<ExportMediaItem*> m_jobs;
};

} // namespace

TEST_F(ExportProgressModelTest, RowsFollowTheirJobsAndStopsCancelOrRemoveThem)
{
    for (int track : {0, 1, 2})
        Start("dev-1", track);
    Start("dev-2", -1);
    ASSERT_TRUE(WaitFor([&] { return m_model.rowCount() == 4; }));
    EXPECT_EQ(Names(), (QStringList{"Door (Overlapped 0)", "Door (Overlapped 1)", "Door (Overlapped 2)", "Door"}));
    EXPECT_FALSE(m_model.exportFinished());
    EXPECT_EQ(m_model.roleNames().value(ExportVideoProgressModel::IsCanceledRole), QByteArray("isCanceled"));
    EXPECT_FALSE(Role(0, 300).isValid());
    EXPECT_FALSE(Role(9, ExportVideoProgressModel::NameRole).isValid());

    // The first track reaches 35 %, the device's second track waits at 0.
    emit m_jobs[0]->control()->progressChanged(35);
    ASSERT_TRUE(WaitFor([&] { return Role(0, ExportVideoProgressModel::ProgressRole).toInt() == 35; }));
    m_model.stopExportItem(-1);
    m_model.openFilePath(m_model.rowCount());
    m_model.stopExportItem(1); // waiting: the row goes
    EXPECT_EQ(Names(), (QStringList{"Door (Overlapped 0)", "Door (Overlapped 2)", "Door"}));
    m_model.stopExportItem(0); // running at 35: canceled; the third track starts
    EXPECT_TRUE(Role(0, ExportVideoProgressModel::IsCanceledRole).toBool());
    ASSERT_TRUE(WaitFor([&] { return m_manager.isRunning(m_jobs[2]); }));

    // dev-2 ends well although its last report was lower: the row is at 100.
    emit m_jobs[3]->control()->progressChanged(20);
    emit m_jobs[3]->control()->writeFinished(FileWriterBase::NoError);
    ASSERT_TRUE(WaitFor([&] { return Role(2, ExportVideoProgressModel::ProgressRole).toInt() == 100; }));
    EXPECT_FALSE(Role(2, ExportVideoProgressModel::IsFailedRole).toBool());

    // Stop all: the running track at 0 goes, the finished rows stay.
    m_model.stopAllExportItem();
    EXPECT_EQ(Names(), (QStringList{"Door (Overlapped 0)", "Door"}));
    ASSERT_TRUE(WaitFor([&] { return m_model.exportFinished(); }));
    WaitForThePlayerCopy();
    m_model.clearFinishedItem();
    EXPECT_EQ(m_model.rowCount(), 0);
}

TEST_F(ExportProgressModelTest, AFailedJobShowsFailed)
{
    // As the export dialog asks, by field name.
    m_model.startExport({{"deviceId", "dev-1"}, {"channelId", "1"}, {"startTime", 1700000000000LL},
                         {"endTime", 1700000060000LL}, {"fileDir", QString::fromStdString(m_out.path())},
                         {"fileName", "clip.kvx"}, {"highResolution", true}, {"useDigitalSignature", true}});
    ASSERT_TRUE(WaitFor([&] { return m_jobs.size() == 1; }));
    EXPECT_EQ(m_jobs[0]->param().streamType, CorvaneMediaParam::BackupHigh);
    EXPECT_EQ(m_jobs[0]->param().trackId, -1);
    EXPECT_TRUE(m_jobs[0]->param().useDigitalSignature);
    ASSERT_TRUE(WaitFor([&] { return m_model.rowCount() == 1 && m_jobs.size() == 1; }));
    emit m_jobs[0]->control()->writeFinished(FileWriterBase::Disconnected);
    ASSERT_TRUE(WaitFor([&] { return Role(0, ExportVideoProgressModel::IsFailedRole).toBool(); }));
    ASSERT_TRUE(WaitFor([&] { return m_model.exportFinished(); }));
    WaitForThePlayerCopy();
    m_model.clearFinishedItem();
    EXPECT_EQ(m_model.rowCount(), 0);
}

// The progress window says when the player could not be copied beside the
// files, naming the folder; clearing the finished rows clears it.
TEST_F(ExportProgressModelTest, APlayerThatCannotBeCopiedIsShown)
{
    m_manager.setPlayerSourceFolder(QString::fromStdString(m_out.file("no-player-here")));
    Start("dev-1", -1);
    ASSERT_TRUE(WaitFor([&] { return m_jobs.size() == 1 && m_jobs[0]->control(); }));
    emit m_jobs[0]->control()->writeFinished(FileWriterBase::NoError);
    ASSERT_TRUE(WaitFor([&] { return !m_model.playerCopyProblem().isEmpty(); }));
    EXPECT_TRUE(m_model.playerCopyProblem().startsWith(QString::fromStdString(m_out.path()) + ": "))
        << m_model.playerCopyProblem().toStdString();
    m_model.clearFinishedItem();
    EXPECT_TRUE(m_model.playerCopyProblem().isEmpty());
}
