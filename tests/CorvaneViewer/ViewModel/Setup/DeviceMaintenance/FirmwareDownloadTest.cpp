// Firmware files from the update server's TLS stand-in: the addresses the
// run asks, what lands in the data folder, and each way a download fails.

#include "MaintenanceFixture.h"

#include <Requests/DeviceMaintenanceRequests.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>

#include <TestSupport.h>
#include <UpdateServerStandIn.h>

namespace MaintenanceTest {
namespace {

using VM = DeviceConfigViewModel;
using CorvaneTest::UpdateServerStandIn;

// Adds an update server to the maintenance fixture, started once for the suite and shared by its
// tests. What one test puts on it is still there for the next, so each test puts its own table
// there before it fills the firmware tab.
class FirmwareDownloadTest : public MaintenanceFixture
{
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<UpdateServerStandIn>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        MaintenanceFixture::SetUp();
        UseServer(s_server->baseUrl(), s_server->caFile());
    }

    // Publishes a table line for the camera's model and fetches it into the
    // firmware tab's rows.
    void Publish(const std::string& code, const std::string& file)
    {
        // The camera's line takes the code and file under test, while the line for CAM-C is fixed
        // and gives the recorder's channels an entry. NVR-B has no line, so the recorder itself is
        // never offered a file.
        s_server->put("FW/Update_FW_Info.txt",
                      "CAM-A,,," + code + "," + file + ".zip,2.10.02_20220101,\n"
                      "CAM-C,,,CAMC,camc_fw.zip,1.00.01_20200101,\n");
        QSignalSpyLike applied;
        QObject::connect(m_model.get(), &VM::firmwareInfoApplied, [&] { applied.hit = true; });
        m_model->reset(VM::FirmwareUpdateViewType);
        // A failed ASSERT in a helper leaves only the helper, and the calling test goes on. The
        // limit is generous because a real TLS exchange runs behind it.
        ASSERT_TRUE(BridgeTest::WaitFor([&] { return applied.hit; }, std::chrono::seconds(20)));
    }
    // Publish() above can use this type before its declaration, since member function bodies are
    // compiled with the whole class known.
    struct QSignalSpyLike { bool hit = false; };

    void RunCameraUpdate()
    {
        m_core->SetSeries("DeviceFirmwareUpdate", [](const std::shared_ptr<RequestBase>&) {
            return std::vector<std::shared_ptr<ResponseBase>>{Progress(50, true), Progress(100, false)};
        });
        m_model->setCheckState(ViewRow("cam-a"), false);
        m_model->startUpdate(0);
        ASSERT_TRUE(BridgeTest::WaitFor([&] { return !m_model->isFirmwareUpdating(); }, std::chrono::seconds(30)));
    }

    std::vector<std::shared_ptr<Corvane::Device::DeviceFirmwareUpdateRequest>> Sent() const
    {
        // An empty result means that no firmware was handed to the core, which is how the tests
        // tell a failed download from one that went on to the upload.
        std::vector<std::shared_ptr<Corvane::Device::DeviceFirmwareUpdateRequest>> out;
        for (const auto& r : m_core->m_recorded)
            if (r.operation == "DeviceFirmwareUpdate")
                out.push_back(std::dynamic_pointer_cast<Corvane::Device::DeviceFirmwareUpdateRequest>(r.request));
        return out;
    }

    // Every file below the test's home folder.
    QStringList FilesUnderHome() const
    {
        QStringList files;
        // The search starts at the home folder and goes through its subfolders, so a file written
        // beside the data folder is found as well as one inside it.
        QDirIterator it(m_home.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    static std::unique_ptr<UpdateServerStandIn> s_server;
};
std::unique_ptr<UpdateServerStandIn> FirmwareDownloadTest::s_server;

TEST_F(FirmwareDownloadTest, PaintsOlderFirmwareAndFillsTheServerFile)
{
    Publish("CAMCODE", "cam_fw_2.10.02");
    const int cam = ViewRow("cam-a");
    EXPECT_TRUE(m_model->data(m_model->index(cam, 0), VM::PaintRole).toBool());
    // A model without a line in the table is neither marked as older nor given a file; its path
    // stays at "-".
    EXPECT_FALSE(m_model->data(m_model->index(ViewRow("rec-b"), 0), VM::PaintRole).toBool());
    // The channel's model is CAM-C, whose line comes from the fixed part of the published table,
    // so channel rows are compared with it just like device rows.
    EXPECT_TRUE(m_model->data(m_model->index(ViewRow("rec-b", "rec-b_1"), 0), VM::PaintRole).toBool());
    EXPECT_EQ(Cell(cam, VM::DeviceConfigPath), QStringLiteral("cam_fw_2.10.02"));
    EXPECT_EQ(Cell(ViewRow("rec-b"), VM::DeviceConfigPath), QStringLiteral("-"));
    EXPECT_TRUE(m_model->isServerUpdateMode(cam));
}

// A file the operator chose before the server's table came stays the row's
// file; the rows left on the server get the server's.
TEST_F(FirmwareDownloadTest, ALookupFinishingAfterALocalChoiceKeepsTheChosenFile)
{
    s_server->put("FW/Update_FW_Info.txt", "CAM-A,,,CAMCODE,cam_fw_2.10.02.zip,2.10.02_20220101,\n"
                                           "CAM-C,,,CAMC,camc_fw.zip,1.00.01_20200101,\n");
    QSignalSpyLike applied;
    QObject::connect(m_model.get(), &VM::firmwareInfoApplied, [&] { applied.hit = true; });
    m_model->reset(VM::FirmwareUpdateViewType);
    const int cam = ViewRow("cam-a");
    m_model->setServerUpdateMode(cam, false);
    // The file is chosen before the test waits for the lookup, so the server's table is applied to
    // a row that has already left server update.
    m_model->setSameFile(false, cam, QStringLiteral("/fw/mine.img"));
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return applied.hit; }, std::chrono::seconds(20)));
    EXPECT_EQ(Cell(cam, VM::DeviceConfigPath), QStringLiteral("/fw/mine.img"));
    EXPECT_FALSE(m_model->isServerUpdateMode(cam));
    EXPECT_TRUE(m_model->data(m_model->index(cam, 0), VM::PaintRole).toBool()); // still marked older
    const int channel = ViewRow("rec-b", "rec-b_1");
    // This row was not touched and is still on the server, so the same lookup fills it with the
    // table's file, without the .zip ending.
    EXPECT_EQ(Cell(channel, VM::DeviceConfigPath), QStringLiteral("camc_fw"));
    EXPECT_TRUE(m_model->isServerUpdateMode(channel));
}

TEST_F(FirmwareDownloadTest, ALookupFinishingOnAnotherTabChangesNoRow)
{
    s_server->put("FW/Update_FW_Info.txt", "CAM-A,,,C,f.zip,9.00.00_1,\n");
    m_model->reset(VM::FirmwareUpdateViewType);
    // The tab is changed at once, while the lookup started by the first reset is still open.
    // Version 9.00.00 in the table would mark the camera as older if the result were applied to
    // the rows now shown.
    m_model->reset(VM::ConfigBackupViewType);
    // The wait is on the running flag and not on firmwareInfoApplied, because this test is about a
    // result that must not be applied.
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return !m_model->isFirmwareInfoRunning(); }, std::chrono::seconds(20)));
    Pump();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        EXPECT_EQ(Status(r), QStringLiteral(" "));
        EXPECT_FALSE(m_model->data(m_model->index(r, 0), VM::PaintRole).toBool());
    }
}

TEST_F(FirmwareDownloadTest, ACompleteDownloadIsUploadedAndRemovedAfterwards)
{
    // 2 MiB and 17 bytes, so the image does not end on a round block size and a lost tail would
    // show in the comparison.
    std::string image(2 * 1024 * 1024 + 17, '\0');
    // The bytes run 7, 38, 69 and so on, cut to eight bits. A varying pattern reveals changed or
    // misplaced bytes that an image of zeros would hide.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 31 + 7);
    // The table names a .zip, but the run asks for the .img of the same name in the folder of the
    // model's code.
    s_server->put("FW/NVR/CAMCODE/cam_fw_2.10.02.img", image);
    Publish("CAMCODE", "cam_fw_2.10.02");
    std::string uploaded;
    m_core->SetSeries("DeviceFirmwareUpdate", [&](const std::shared_ptr<RequestBase>& request) {
        auto update = std::dynamic_pointer_cast<Corvane::Device::DeviceFirmwareUpdateRequest>(request);
        // The file has to be read while the request is being answered: the run removes it
        // afterwards, as checked below, and the path in the recorded request then leads nowhere.
        uploaded = CorvaneTest::ReadFile(update->firmwarePath);
        return std::vector<std::shared_ptr<ResponseBase>>{Progress(100, false)};
    });
    m_model->setCheckState(ViewRow("cam-a"), false);
    m_model->startUpdate(0);
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return !m_model->isFirmwareUpdating(); }, std::chrono::seconds(30)));
    // A device row is fetched from the recorder folder ("NVR/"), whatever
    // the device is: the file lies only there.
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0]->firmwarePath,
              (GetAppDocumentsPath() + QStringLiteral("/cam_fw_2.10.02.img")).toStdString());
    EXPECT_EQ(Status(ViewRow("cam-a")), QStringLiteral("Success"));
    EXPECT_FALSE(QFile::exists(GetAppDocumentsPath() + QStringLiteral("/cam_fw_2.10.02.img")));
    EXPECT_TRUE(uploaded == image);
}

TEST_F(FirmwareDownloadTest, FailedAndShortDownloadsShowTheirTexts)
{
    const QString failed = QStringLiteral("Download failed");
    const QString incomplete = QStringLiteral("The download could not be completed. Please try again later.");
    struct Case { const char* name; std::string code; std::string file; std::string content; QString status; };
    // Each case pairs a table entry with the text its failure must show. A file of exactly 1048576
    // bytes counts as incomplete although all of it is served, whereas the larger image in the
    // test above is accepted. The last two have parent steps in the name or the code and must fail
    // like a missing file.
    const std::vector<Case> cases = {
        {"404", "NOPE", "missing", "", failed},
        {"exactly 1 MiB", "ONE", "one", std::string(1024 * 1024, 'x'), incomplete},
        {"no length", "cgi", "nolength", UpdateServerStandIn::NoLengthScript(2 * 1024 * 1024), incomplete},
        {"dropped", "cgi", "short", UpdateServerStandIn::ShortScript(2 * 1024 * 1024), failed},
        {"hostile name", "X", "../../evil", "", failed},
        {"hostile code", "..", "evil", "", failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty content means that nothing is put on the server for this case, so the address has
        // no file behind it.
        if (!c.content.empty())
            s_server->put("FW/NVR/" + c.code + "/" + c.file + ".img", c.content);
        Publish(c.code, c.file);
        // Taken after Publish(), so that files the lookup itself stores in the data folder are
        // already in the list and only the download's leftovers can make a difference.
        const QStringList before = FilesUnderHome();
        m_model->setCheckState(ViewRow("cam-a"), false);
        m_model->startUpdate(0);
        ASSERT_TRUE(BridgeTest::WaitFor([&] { return !m_model->isFirmwareUpdating(); }, std::chrono::seconds(30)));
        EXPECT_EQ(Status(ViewRow("cam-a")), c.status);
        EXPECT_TRUE(Sent().empty());
        // Nothing new is left behind, inside or outside the data folder.
        EXPECT_EQ(FilesUnderHome(), before);
        // Passing the present state, true, unticks the row again, so the next case starts as this
        // one did.
        m_model->setCheckState(ViewRow("cam-a"), true);
    }
}

TEST_F(FirmwareDownloadTest, ACancelMidDownloadStopsTheRun)
{
    // The slow answer keeps the download open long enough for the test to find it running and
    // cancel it.
    s_server->put("FW/NVR/cgi/slow.img", UpdateServerStandIn::SlowScript(3));
    Publish("cgi", "slow");
    m_model->setCheckState(ViewRow("cam-a"), false);
    m_model->startUpdate(0);
    ASSERT_TRUE(m_model->isDownloading());
    m_model->cancelFirmwareUpdate();
    EXPECT_FALSE(m_model->isDownloading());
    // The cancel takes effect before the call returns: flags and status are read without waiting.
    // A cancelled download shows the same text as an incomplete one.
    EXPECT_EQ(Status(ViewRow("cam-a")), QStringLiteral("The download could not be completed. Please try again later."));
    EXPECT_FALSE(m_model->isFirmwareUpdating());
    Pump();
    // The events are pumped first, so an upload started by a late end of the download would be
    // seen here.
    EXPECT_TRUE(Sent().empty());
}

} // namespace
} // namespace MaintenanceTest
