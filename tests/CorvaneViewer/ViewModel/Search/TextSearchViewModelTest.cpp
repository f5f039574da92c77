// The text search table against the stand-in core: each recorder asked for
// its own tills, one search at a time per recorder, rows named and decoded
// by their own recorder's tills, the search's end (all answered, nothing
// to ask, cancel) and the hover and count rules.

#include "TextSearchViewModel.h"

#include "FakeCoreService.h"

#include <Events/CoreFullInfoEvent.h>
#include <Locale/QLocaleManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace BridgeTest;

namespace {

// The values are passed by position, so their order has to match the fields of TextSearchItem.
// Till ids here count from 0 as far as requests go: id 2 is asked for as "3".
TextSearchItem Till(const char* id, const char* name, bool enable, const char* encoding, const char* channels)
{
    return TextSearchItem{id, name, enable, encoding, channels};
}

// The play time is text in whole seconds, whereas the request carries its dates in milliseconds.
// The default is the very start of the searched hour.
TextSearchResult Row(const std::string& device, const std::string& text, const std::string& channels,
                     const std::string& playTime = "1714557600")
{
    TextSearchResult row;
    row.deviceID = device;
    row.textData = text;
    row.channelIDList = channels;
    row.playTime = playTime;
    return row;
}

// Unlike a fixture with a ready model, this one leaves building it to the test, because the till
// lists are asked for in initialize() and a test may want to change m_tills before that.
class TextSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        m_core = std::make_shared<FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        auto event = std::make_shared<FullInfoEvent>();
        event->devices["d1"] = MakeDevice("d1", "Recorder A");
        event->devices["d2"] = MakeDevice("d2", "Recorder B");
        m_bridge->DB()->UpdateByEvent(event);
        // d1: an EUC-KR till 2 and a disabled one; d2: a UTF-8 till 11.
        m_tills["d1"] = {Till("1", "Off", false, "UTF-8", "0"), Till("2", "Till Two", true, "EUC-KR", "1,2")};
        m_tills["d2"] = {Till("11", "Till Eleven", true, "UTF-8", "0")};
        // The list is looked up when the request arrives, not when this answer is set, so tills
        // replaced at the top of a test still take effect. A recorder without an entry gets an
        // empty list.
        m_core->SetAnswer("DeviceTextPosConf", [this](const std::shared_ptr<RequestBase>& request) {
            auto response = std::make_shared<DeviceTextPosConfResponse>();
            response->posConfList = m_tills[std::static_pointer_cast<DeviceRequestBase>(request)->deviceID];
            return response;
        });
        m_core->SetAnswer("DeviceTextSearch", [](const std::shared_ptr<RequestBase>& request) {
            const auto& r = static_cast<const DeviceTextSearchRequest&>(*request);
            auto response = std::make_shared<DeviceTextSearchResultResponse>();
            // The text ends with the till number that was asked for, so a row shows which search
            // brought it. The leading bytes are in the encoding of that recorder's enabled till,
            // and differ between d1 and d2 so that decoding by the wrong recorder's till would
            // show.
            if (r.deviceID == "d1")
                response->results = {Row("d1", "\xbf\xb5\xbc\xf6\xc1\xf5 " + r.deviceIDList, "1,2")};
            else
                response->results = {Row("d2", "\xea\xb9\x80 " + r.deviceIDList, "11", "1714557660"),
                                     Row("d2", "second", "", "1714557660")};
            response->totalResultsFound = static_cast<int>(response->results.size());
            return response;
        });
    }
    // The models belong to the test bodies and are gone by now, which leaves only the bridge to
    // release, with queued events worked off before and after.
    void TearDown() override
    {
        Pump();
        m_bridge.reset();
        Pump();
    }
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    static Core::Device MakeDevice(const std::string& id, const std::string& name)
    {
        Core::Device device;
        device.deviceID = id;
        device.name = name;
        return device;
    }
    // Returns the text searches in the order the core lists them. The shared pointers keep each
    // request alive after the list of calls is gone.
    std::vector<std::shared_ptr<DeviceTextSearchRequest>> Searches() const
    {
        std::vector<std::shared_ptr<DeviceTextSearchRequest>> out;
        for (const auto& call : m_core->CallsOf("DeviceTextSearch"))
            out.push_back(std::static_pointer_cast<DeviceTextSearchRequest>(call.request));
        return out;
    }
    // The tester is attached before initialize(), so loading is checked too. The wait needs a till
    // list from both d1 and d2; a test that leaves one of them empty has to build its model by
    // hand. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    std::unique_ptr<TextSearchViewModel> Loaded()
    {
        auto model = std::make_unique<TextSearchViewModel>(m_bridge.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->initialize();
        EXPECT_TRUE(WaitFor([&] {
            return !model->posConfList("d1").empty() && !model->posConfList("d2").empty();
        }));
        return model;
    }
    // Column 0 will do for every field, since the value is picked by role.
    static QString Cell(const TextSearchViewModel& model, int row, int role)
    {
        return model.data(model.index(row, 0), role).toString();
    }

    std::shared_ptr<FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    // What each recorder answers when asked for its tills, by device id.
    std::map<std::string, std::vector<TextSearchItem>> m_tills;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// One hour, 3600 seconds apart, in UTC so that the expected numbers do not depend on the machine's
// time zone.
const QDateTime kFrom = QDateTime::fromSecsSinceEpoch(1714557600, Qt::UTC);
const QDateTime kTo = QDateTime::fromSecsSinceEpoch(1714561200, Qt::UTC);

} // namespace

TEST_F(TextSearchTest, AllDevicesAskEachRecorderForItsOwnTills)
{
    auto model = Loaded();
    QSignalSpy finished(model.get(), &TextSearchViewModel::searchFinished);
    // With the first argument true every known recorder is asked and the list of chosen tills
    // stays empty. Three tills are known but only two searches go out, as d1's first till is
    // disabled.
    ASSERT_TRUE(model->search(true, {}, QStringLiteral("k"), kFrom, kTo, true, false));
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    const auto searches = Searches();
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[0]->deviceID, "d1");
    EXPECT_EQ(searches[0]->deviceIDList, "3"); // till id 2, counted from 1
    EXPECT_EQ(searches[1]->deviceID, "d2");
    EXPECT_EQ(searches[1]->deviceIDList, "12");
    EXPECT_EQ(searches[0]->mode, "Start");
    EXPECT_EQ(searches[0]->metadataType, "POS");
    EXPECT_EQ(searches[0]->overlappedID, "-1");
    // The seconds of kFrom times 1000.
    EXPECT_EQ(searches[0]->fromDate, 1714557600000);
    EXPECT_TRUE(searches[0]->isWholeWord);

    // Every recorder's receipts stay, each named and decoded by its own
    // tills, newest first across the recorders (d2's two receipts are a
    // minute later than d1's, and keep their own order).
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->totalCount(), 3);
    // d1 has a disabled UTF-8 till as well, so this text comes out right only if the enabled
    // EUC-KR till is used for decoding.
    EXPECT_EQ(Cell(*model, 2, TextSearchViewModel::TextDataIdRole), QString::fromUtf8("영수증 3"));
    EXPECT_EQ(Cell(*model, 2, TextSearchViewModel::PosNameIdRole), QStringLiteral("Till Two"));
    EXPECT_EQ(Cell(*model, 2, TextSearchViewModel::DeviceNameIdRole), QStringLiteral("Recorder A"));
    // This role gives the number of channels, not their ids: "1,2" makes 2, and the empty list of
    // "second" makes 0. The channels themselves are in ChannelTextRole, counted from 1, hence
    // "2,3".
    EXPECT_EQ(Cell(*model, 2, TextSearchViewModel::ChannelIdsRole), QStringLiteral("2"));
    EXPECT_EQ(Cell(*model, 2, TextSearchViewModel::ChannelTextRole), QStringLiteral("2,3"));
    EXPECT_EQ(Cell(*model, 0, TextSearchViewModel::TextDataIdRole), QString::fromUtf8("김 12"));
    EXPECT_EQ(Cell(*model, 0, TextSearchViewModel::PosNameIdRole), QStringLiteral("Till Eleven"));
    EXPECT_EQ(Cell(*model, 1, TextSearchViewModel::TextDataIdRole), QStringLiteral("second"));
    EXPECT_EQ(Cell(*model, 1, TextSearchViewModel::ChannelIdsRole), QStringLiteral("0"));
    EXPECT_EQ(model->textItemViewModel()->rowCount(), 3);
    // Turns the date text shown in the row back into seconds, so the shown text has to keep the
    // full time; rows 0 and 2 lie 60 seconds apart.
    EXPECT_EQ(model->getServiceTime(Cell(*model, 0, TextSearchViewModel::DateTimeIdRole)), 1714557660);
    EXPECT_EQ(model->getServiceTime(Cell(*model, 2, TextSearchViewModel::DateTimeIdRole)), 1714557600);
    EXPECT_EQ(model->getDeviceID(QStringLiteral("Recorder B")), QStringLiteral("d2"));
    EXPECT_TRUE(model->getDeviceID(QStringLiteral("nobody")).isEmpty());
}

TEST_F(TextSearchTest, OneSearchAtATimePerRecorder)
{
    // Replaces the tills of SetUp, which has to happen before Loaded() asks for them.
    m_tills["d1"] = {Till("1", "A", true, "UTF-8", "0"), Till("2", "B", true, "UTF-8", "1"),
                     Till("3", "C", true, "UTF-8", "2")};
    auto model = Loaded();
    QSignalSpy finished(model.get(), &TextSearchViewModel::searchFinished);
    ASSERT_TRUE(model->search(true, {}, QStringLiteral("k"), kFrom, kTo, false, false));
    // Sent at once: the first search of each recorder, no more.
    auto first = Searches();
    // Nothing has run the event loop since search(), so these are the ones sent directly. d1's
    // other two tills wait their turn behind its first answer.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0]->deviceID, first[1]->deviceID);
    EXPECT_TRUE(model->searching());
    // One signal closes the whole search, after all four requests, not one per recorder or till.
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    std::vector<std::string> d1;
    for (const auto& s : Searches())
        if (s->deviceID == "d1")
            d1.push_back(s->deviceIDList);
    EXPECT_EQ(d1, (std::vector<std::string>{"2", "3", "4"}));
    // Three d1 searches bring one row each and the single d2 search brings two, which makes 5.
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_FALSE(model->searching());
}

TEST_F(TextSearchTest, SearchesThatAskNothingOrAreCancelledEndAtOnce)
{
    TextSearchViewModel empty(m_bridge.get());
    // This model was never initialized, so it has no recorder to ask and refuses. That differs
    // from the case below, where recorders are known but have no enabled till: there the search is
    // accepted and ends.
    EXPECT_FALSE(empty.search(true, {}, QStringLiteral("k"), kFrom, kTo, false, false)); // no device known

    m_tills["d1"] = {Till("1", "Off", false, "UTF-8", "0")};
    m_tills["d2"] = {};
    auto model = std::make_unique<TextSearchViewModel>(m_bridge.get());
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Loaded() would wait in vain here because d2's list stays empty, so the model is set up by
    // hand and the till answers are pumped in.
    model->initialize();
    Pump();
    QSignalSpy finished(model.get(), &TextSearchViewModel::searchFinished);
    // The end is signalled before search() returns, so a caller has to be connected beforehand, as
    // the spy is.
    ASSERT_TRUE(model->search(true, {}, QStringLiteral("k"), kFrom, kTo, false, false));
    EXPECT_EQ(finished.count(), 1); // no enabled till anywhere
    // A name without an underscore cannot be split into recorder and till and is passed over,
    // which again leaves nothing to ask.
    ASSERT_TRUE(model->search(false, {QStringLiteral("nounderscore")}, QStringLiteral("k"), kFrom, kTo, false, false));
    EXPECT_EQ(finished.count(), 2);
    EXPECT_TRUE(Searches().empty());

    // Cancel: the asked recorder is told to stop, the page ends the search,
    // and the late answer is dropped.
    ASSERT_TRUE(model->search(false, {QStringLiteral("d1_4")}, QStringLiteral("k"), kFrom, kTo, false, false));
    // A chosen till is already counted from 1 and goes out as it is, "4" and not "5". It is not
    // held against the till list either: d1 has just the disabled till 1 here.
    ASSERT_EQ(Searches().size(), 1u);
    EXPECT_EQ(Searches()[0]->deviceIDList, "4");
    model->cancelSearch();
    EXPECT_EQ(finished.count(), 3);
    EXPECT_FALSE(model->searching());
    m_core->Drain();
    Pump();
    // Text searches are stopped with the same request as smart searches, sent to the one recorder
    // that was asked.
    ASSERT_EQ(m_core->CallsOf("DeviceSmartSearchCancel").size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<DeviceRequestBase>(m_core->CallsOf("DeviceSmartSearchCancel")[0].request)->deviceID,
              "d1");
    EXPECT_EQ(model->rowCount(), 0);
    // Still 3: cancelSearch had already signalled the end, and the late answer must not signal it
    // a second time.
    EXPECT_EQ(finished.count(), 3);
}

TEST_F(TextSearchTest, FailingRecorderEndsWithAnEmptyTable)
{
    m_core->SetErrorCode("DeviceTextSearch", ErrorCode::NetworkError);
    auto model = Loaded();
    QSignalSpy finished(model.get(), &TextSearchViewModel::searchFinished);
    ASSERT_TRUE(model->search(false, {QStringLiteral("d1_2"), QStringLiteral("d2_1")}, QStringLiteral("k"), kFrom,
                              kTo, false, false));
    // A failed answer counts as an answer. Both recorders fail, yet the search ends, once, instead
    // of leaving the page waiting.
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->totalCount(), 0);
}

// A receipt names its till by its number; where no till has that number
// the channel-list rule stands. Channels show counted from 1.
TEST(TextSearchRules, ReceiptTillsAndChannelsAsTheOperatorCountsThem)
{
    const std::vector<TextSearchItem> tills = {Till("1", "Off", false, "", "0"), Till("2", "Till Two", true, "", "1,2"),
                                               Till("10", "Till Ten", true, "", "0"), Till("x", "Odd", true, "", "")};
    // The number goes before the list: 10 with "1,2" is still Till Ten. Number 1 belongs to a
    // disabled till and gives no name, without falling back to the list, which would have said
    // Till Two. For 0 and -1 no till exists, so the list decides: "1,2" contains the id 2, and
    // "10" contains the id 10.
    const std::tuple<int, const char*, const char*> names[] = {
        {2, "0", "Till Two"}, {10, "0", "Till Ten"}, {10, "1,2", "Till Ten"}, {1, "1,2", ""}, {12, "0", ""},
        {0, "1,2", "Till Two"}, {-1, "10", "Till Ten"}, {5, "", ""},
    };
    for (const auto& [number, channels, name] : names)
        EXPECT_EQ(TextSearchViewModel::ReceiptPosName(tills, number, channels).toStdString(), name)
            << number << " " << channels;
    // Each number in the list goes up by one, so "0,2" becomes "1,3". Parts that are no number,
    // such as "x", and negative ones, such as "-1", stay as they are.
    const std::pair<const char*, const char*> channels[] = {{"", ""}, {"0", "1"}, {"0,2", "1,3"}, {"7", "8"},
                                                            {"0,x", "1,x"}, {"-1", "-1"}};
    for (const auto& [raw, shown] : channels)
        EXPECT_EQ(TextSearchViewModel::OneBasedChannels(raw).toStdString(), shown) << raw;
}

TEST(TextSearchRules, PosNameAndChannelCount)
{
    const std::vector<TextSearchItem> tills = {Till("1", "One", false, "", "0"), Till("11", "Eleven", true, "", "")};
    // The text "11" also contains the id 1, but that till is disabled and is skipped, so the
    // second one gives the name.
    EXPECT_EQ(TextSearchViewModel::PosName(tills, "11"), QStringLiteral("Eleven")); // substring rule
    EXPECT_EQ(TextSearchViewModel::PosName(tills, "5"), QString());
    // An empty part counts at the front or in the middle, as in ",1" and "1,,3", but not after a
    // last comma: "1," is one channel.
    const std::pair<const char*, int> counts[] = {{"", 0}, {"1", 1}, {"1,3", 2}, {"1,", 1}, {",1", 2}, {"1,,3", 3}};
    for (const auto& [text, count] : counts)
        EXPECT_EQ(TextSearchViewModel::ChannelCount(text), count) << text;
}
