// The system log: descriptions per type, device texts, the one entry for
// the four disconnection kinds, and newer searches.

#include "LogTestFixture.h"

#include <SystemLogThread.h>
#include <SystemLogViewModel.h>

#include <Responses/ServiceLogResponses.h>

#include <LanguageResources.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QString>
#include <QTranslator>

using namespace LogTest;

namespace {

// Calls the static getDescription() directly, so no model, bridge or search takes part. No
// translator is installed here. The numbered texts therefore read "Fan 2", where the next test,
// with the English catalogue loaded, expects "Fan (2)" for the same input.
TEST(SystemLogThreadTest, DescriptionsPerType)
{
    struct Case
    {
        const char* type;
        // The two maps stay apart because the lookup depends on which one holds a key: "CPU" gives
        // a text from data and an empty one from source.
        std::map<std::string, std::string> source, data;
        const char* text;
    };
    // Besides the plain texts the rows pin the fallbacks. A missing SystemID gives an empty text
    // rather than a bare "HDD", SDFull takes ChannelID 3 even though SystemID 9 is present, an
    // unlisted type gives an empty text, and an unknown Cause ends in the general sentence. The
    // disconnection kind comes back as its own key, since its wording exists only in a catalogue.
    const Case cases[] = {
        {"SystemEvent.FanError", {{"SystemID", "2"}}, {}, "Fan 2"},
        {"SystemEvent.HDDFull", {{"SystemID", "1"}}, {}, "HDD 1"},
        {"SystemEvent.HDDError", {}, {}, ""},
        {"SystemEvent.SDFull", {{"ChannelID", "3"}, {"SystemID", "9"}}, {}, "Channel 3"},
        {"SystemEvent.SDFail", {{"SystemID", "9"}}, {}, "SD card 9"},
        {"SystemEvent.NASDisconnect", {{"SystemID", "1"}}, {}, "NAS 1"},
        {"SystemEvent.RAIDDegrade", {{"SystemID", "0"}}, {}, "RAID Array 0"},
        {"AlarmInput", {{"SystemID", "4"}}, {}, "Alarm input 4"},
        {"SystemEvent.IFrameMode", {}, {{"CPU", "85"}}, "CPU : 85%"},
        {"SystemEvent.IFrameMode", {{"CPU", "85"}}, {}, ""},
        {"SystemEvent.CoreService.DeviceDisconnectedWithError", {}, {},
         "SystemEvent.CoreService.DeviceDisconnectedWithError"},
        {"SystemEvent.CoreService.DeviceAccountDeleted", {}, {}, "The device account was deleted."},
        {"SystemEvent.Other", {{"SystemID", "1"}}, {}, ""},
        // A rule mail that was not sent, and why.
        {"SystemEvent.CoreService.EmailSendFailed", {},
         {{"Cause", "ClearTextServer"}, {"Server", "10.0.0.5:25"}, {"Recipient", "guard@example.org"}},
         "The e-mail to guard@example.org through 10.0.0.5:25 was not sent. The server answers without encryption (a "
         "plain SMTP relay or a STARTTLS port): the server must use TLS from the start (SMTPS)."},
        {"SystemEvent.CoreService.EmailSendFailed", {},
         {{"Cause", "CertificateNotTrusted"}, {"Server", "mail:465"}, {"Recipient", "a@b.c"}},
         "The e-mail to a@b.c through mail:465 was not sent. The server's certificate is not trusted: its authority "
         "must be in the system's or in the program's trusted CA file."},
        {"SystemEvent.CoreService.EmailSendFailed", {}, {{"Cause", "Gibberish"}, {"Server", "m:1"}, {"Recipient", "x"}},
         "The e-mail to x through m:1 was not sent. The server could not be used."},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    for (const Case& c : cases)
        EXPECT_EQ(SystemLogThread::getDescription(c.type, c.source, c.data).toStdString(), c.text) << c.type;
}

// In English the descriptions read as the catalogue words them: the
// device's part numbered in brackets, the disconnection kinds in words.
TEST(SystemLogThreadTest, DescriptionsInEnglish)
{
    // Must run before the load: the ":/" path is looked up among the registered Qt resources.
    Corvane::Viewer::initLanguageResources();
    QTranslator english;
    // Without the catalogue the rows below would only compare untranslated texts, so the test
    // stops here.
    ASSERT_TRUE(english.load(QStringLiteral(":/CorvaneLanguage/lang_en.qm")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&english));
    struct Case
    {
        const char* type;
        std::map<std::string, std::string> source;
        const char* text;
    };
    // The key that came back unchanged in the test above now reads "Disconnected", which shows
    // that the lookup goes through the translator.
    const Case cases[] = {
        {"SystemEvent.FanError", {{"SystemID", "2"}}, "Fan (2)"},
        {"SystemEvent.HDDFail", {{"SystemID", "1"}}, "HDD (1)"},
        {"SystemEvent.SDFull", {{"ChannelID", "3"}}, "Channel (3)"},
        {"SystemEvent.SDFail", {{"SystemID", "9"}}, "SD card (9)"},
        {"SystemEvent.NASFull", {{"SystemID", "1"}}, "NAS (1)"},
        {"SystemEvent.RAIDFail", {{"SystemID", "0"}}, "RAID array (0)"},
        {"AlarmInput", {{"SystemID", "4"}}, "Alarm input (4)"},
        {"SystemEvent.CoreService.DeviceDisconnectedByService", {}, "Disconnected by the user."},
        {"SystemEvent.CoreService.DeviceDisconnectedWithError", {}, "Disconnected"},
        {"SystemEvent.CoreService.DeviceAccountDeleted", {}, "The device account has been deleted."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLogThread::getDescription(c.type, c.source, {}).toStdString(), c.text) << c.type;
    // Tests that run later in the same process expect the untranslated texts, so the catalogue
    // must not stay installed.
    QCoreApplication::removeTranslator(&english);
}

// Puts a SystemLogViewModel on the bridge that LogFixture sets up. A test first calls Answer() to
// fix what the core returns, then Search(), and then reads the model's columns.
class SystemLogTest : public LogFixture
{
protected:
    void SetUp() override
    {
        // Comes first because the model is built from the bridge that the base provides.
        LogFixture::SetUp();
        m_model = std::make_unique<SystemLogViewModel>(m_bridge.get());
        // In Fatal mode a broken model rule, such as a wrong row insertion, aborts the run at the
        // moment it happens.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // Reverse order of SetUp(): the tester watches the model and the model was given the
        // bridge, so each goes before what it refers to.
        m_tester.reset();
        m_model.reset();
        LogFixture::TearDown();
    }

    // Sets the reply to each following GetSystemLog request. A second call replaces the records,
    // which is how a test plays a newer search.
    void Answer(std::vector<EventLog> records)
    {
        auto shared = std::make_shared<std::vector<EventLog>>(std::move(records));
        m_core->SetAnswer("GetSystemLog", [shared](const std::shared_ptr<RequestBase>&) {
            auto response = std::make_shared<GetSystemLogResponse>();
            // Each reply gets its own copy of the records, so nothing done to one reply shows in
            // the next.
            response->systemLogs = std::make_shared<std::vector<EventLog>>(*shared);
            // Only d7 is reported as a removed device with a name; an id found in no list has to
            // be shown without one.
            response->deletedDevices = Deleted("d7", "Gone NVR");
            return response;
        });
    }
    // Searches from 0 to 100000 ms, a range that holds the records used here (1000 to 9000), and
    // returns whether the search was seen to finish.
    bool Search()
    {
        // Set up before search(), so that a finish signal sent early is counted too.
        QSignalSpy finished(m_model.get(), &SystemLogViewModel::searchFinished);
        m_model->search(QDateTime::fromMSecsSinceEpoch(0), QDateTime::fromMSecsSinceEpoch(100000), true, {}, true, {});
        return BridgeTest::WaitFor([&] { return finished.count() > 0; });
    }

    std::unique_ptr<SystemLogViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(SystemLogTest, DevicesServiceRemovedDevicesAndDisconnections)
{
    EventLog service = MakeEvent(6000, "", "", "SystemEvent.CoreService.DeviceAccountDeleted");
    // The record has no device id; this flag is what makes its device column read "Service".
    service.isService = true;
    Answer({MakeEvent(9000, "d1", "", "SystemEvent.CoreService.DeviceDisconnectedWithError"),
            MakeEvent(8000, "d7", "", "SystemEvent.CoreService.DeviceDisconnectedWithRestriction"),
            MakeEvent(7000, "d2", "", "SystemEvent.HDDFull", {{"SystemID", "1"}}), service,
            MakeEvent(5000, "d9", "", "SystemEvent.CoreService.DeviceDisconnectedByService"),
            MakeEvent(4000, "d1", "", "SystemEvent.IFrameMode", {}, {{"CPU", "91"}})});
    ASSERT_TRUE(Search());
    // d1 and d2 have names, d7 takes its name from the deleted devices, and d9 is in neither list
    // and shows only "Deleted".
    EXPECT_EQ(Column(*m_model, 1), "Recorder A,Gone NVR [Deleted],Recorder B,Service,Deleted,Recorder A");
    // One kind stands for all of them: asking for DeviceDisconnectedByService also keeps the
    // WithError row of d1 and the WithRestriction row of d7.
    m_model->filter({}, {"SystemEvent.CoreService.DeviceDisconnectedByService"}, "");
    EXPECT_EQ(Column(*m_model, 1), "Recorder A,Gone NVR [Deleted],Deleted");
    // Device and text must both match, and the text ignores case: "cpu" finds "CPU : 91%", while
    // the other d1 row drops out.
    m_model->filter({"d1"}, {}, "cpu");
    EXPECT_EQ(Column(*m_model, 3), "CPU : 91%");
    // Empty arguments lift the filter, so the sorting below works on all six rows.
    m_model->filter({}, {}, "");
    // "Service" is the last of the shown names in alphabetical order, so descending order puts it
    // first.
    m_model->sort(1, Qt::DescendingOrder);
    EXPECT_EQ(Column(*m_model, 1).substr(0, 7), "Service");
    // The oldest record, at 4000, belongs to d1.
    m_model->sort(0, Qt::AscendingOrder);
    EXPECT_EQ(Column(*m_model, 1).substr(0, 10), "Recorder A");

    // A newer search that finds nothing leaves nothing of the older one.
    Answer({});
    ASSERT_TRUE(Search());
    EXPECT_EQ(m_model->rowCount(), 0);
    EXPECT_EQ(m_model->totalCount(), 0);
}

TEST_F(SystemLogTest, CsvQuotesAndGuardsFields)
{
    // The type starts with "@", which a spreadsheet would read as the start of a formula.
    Answer({MakeEvent(1000, "d1", "", "@SUM(A1)")});
    ASSERT_TRUE(Search());
    QSignalSpy exported(m_model.get(), &SystemLogViewModel::exportFinished);
    ASSERT_TRUE(m_model->exportCSV(m_dir.path(), "system.csv"));
    // The signal may already have come before wait() starts, and wait() would then sit out its ten
    // seconds, so the count is looked at first.
    ASSERT_TRUE(exported.count() > 0 || exported.wait(10000));
    const QByteArray text = ReadFile(m_dir.filePath("system.csv"));
    // The byte order mark is a literal of its own because a hex escape takes in all hex digits
    // that follow: joined to "Date", the "\xBF" would swallow the "Da". The header is compared
    // byte for byte.
    EXPECT_TRUE(text.startsWith(QByteArray("\xEF\xBB\xBF") + "Date&Time,Device Name,Event Type,Decsription\n"));
    // The apostrophe in front of "@" makes a spreadsheet take the cell as text. The type has no
    // description, hence the empty last field, and the date column is left out of the comparison.
    EXPECT_TRUE(text.endsWith(",Recorder A,'@SUM(A1),\n")) << text.constData();
}

} // namespace
