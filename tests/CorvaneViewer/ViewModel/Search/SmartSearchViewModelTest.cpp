// The smart search table against the stand-in core: the request as the page
// builds it, the results kept per channel and track, their order, type
// filter and timeline list, failures, the searches that cannot be sent, and
// giving up a search.

#include "SmartSearchViewModel.h"

#include "FakeCoreService.h"

#include <Events/CoreFullInfoEvent.h>
#include <Locale/QLocaleManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace BridgeTest;

namespace {

using Corvane::Device::DeviceSmartSearchRequest;
using Corvane::Device::DeviceSmartSearchResponse;
using Corvane::Device::SmartSearchResult;

// The kind numbers carry the expectations below: the table shows 0 as MotionDetection, 1 as
// Entering, 2 as Exiting, 3 as Passing and 7 as Unknown. The channel is fixed at "2" because that
// is the one channel SetUp gives d1.
SmartSearchResult Hit(std::int64_t time, int type)
{
    SmartSearchResult hit;
    hit.channelId = "2";
    hit.eventTime = time;
    hit.eventType = type;
    return hit;
}

// 1 May 2024 10:00:00 UTC and on.
constexpr std::int64_t kTen = 1714557600000;

// Core, bridge and model are built anew for each test, so recorded calls and kept results do not
// carry over. The tests turn the Qt event loop themselves, through Pump, to let answers reach the
// model.
class SmartSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The locale manager is shared by the whole process, so the language is set before each
        // test rather than left as an earlier one had it.
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        m_core = std::make_shared<FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        auto event = std::make_shared<FullInfoEvent>();
        Core::Device device;
        device.deviceID = "d1";
        device.name = "Recorder A";
        // The reference points into the local device, so the channel has to be filled in before
        // the device is assigned into the event below.
        Core::DeviceChannel& channel = device.channels["2"];
        channel.deviceID = "d1";
        channel.channelID = "2";
        channel.supportSmartSearch = true;
        event->devices["d1"] = device;
        m_bridge->DB()->UpdateByEvent(event);
        // Track 0 finds a hit of every kind (and one the device names no
        // kind we know), out of time order; track 1 one crossing.
        m_core->SetAnswer("DeviceSmartSearch", [](const std::shared_ptr<RequestBase>& request) {
            const auto& search = static_cast<const DeviceSmartSearchRequest&>(*request);
            auto response = std::make_shared<DeviceSmartSearchResponse>();
            // The track travels as overlappedId. Any track but 0 and 1 gets an empty list without
            // an error, which is how track 5 later stands for a search that found nothing.
            if (search.overlappedId == 0)
                response->results = {Hit(kTen + 4000, 2), Hit(kTen + 1000, 0), Hit(kTen + 3000, 1),
                                     Hit(kTen + 2000, 3), Hit(kTen + 5000, 7)};
            else if (search.overlappedId == 1)
                response->results = {Hit(kTen + 9000, 3)};
            response->totalCount = static_cast<int>(response->results.size());
            return response;
        });
        // The model takes a raw pointer to the bridge, so the bridge has to be there first and go
        // last.
        m_model = std::make_unique<SmartSearchViewModel>(m_bridge.get());
        // Fatal mode aborts the run as soon as the model breaks the item model contract, so every
        // search, sort and filter in these tests also checks the model's row and reset signals.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Pending events are delivered while the model still exists. Then tester, model and bridge go
    // in that order, because each was given a raw pointer to the next. The last Pump works off
    // what is still queued, so that it does not run into the next test.
    void TearDown() override
    {
        Pump();
        m_tester.reset();
        m_model.reset();
        m_bridge.reset();
        Pump();
    }
    // Several rounds are made because handling one event may post another. With nothing pending it
    // does not wait for an answer, so callers that need one repeat it inside WaitFor.
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Searches d1's channel 2 on `track` and waits for the answer.
    void SearchTrack(int track)
    {
        // The spy has to exist before the request goes out, and being new for each call it can
        // wait for a count of exactly 1. A failed ASSERT in this helper leaves only the helper;
        // the calling test runs on.
        QSignalSpy finished(m_model.get(), &SmartSearchViewModel::smartSearchFinished);
        // Without this the areas of repeated calls would pile up in the request; a later test
        // counts on finding just one.
        m_model->clearRequest();
        m_model->setSearchParam(kTen, kTen + 1800000, track, QStringLiteral("d1_2"));
        m_model->addArea(0, {-0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f}, {0, 2}, {});
        ASSERT_TRUE(m_model->searchRequest());
        ASSERT_TRUE(WaitFor([&] { Pump(); return finished.count() == 1; }));
    }
    // Reads through the model's own indexes, top to bottom, so the list reflects the current sort
    // and filter. Column 1 holds the kind texts.
    QStringList Column(int column) const
    {
        QStringList out;
        for (int row = 0; row < m_model->rowCount(); ++row)
            out << m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
        return out;
    }

    std::shared_ptr<FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::unique_ptr<SmartSearchViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace

// Areas and lines are added in turn to show that each has its own counter from 1. The areas come
// out as 1, 2, 3 and the lines as 1, 2; one shared counter would number the areas 1, 3, 5.
TEST_F(SmartSearchTest, RequestNumbersAreasAndLinesApart)
{
    m_model->setSearchParam(kTen, kTen + 1800000, 0, QStringLiteral("d1_2"));
    m_model->addArea(0, {-0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f}, {0, 2}, {0});
    m_model->addLine(2, {0.1f, 0.2f, 0.3f, 0.4f});
    m_model->addArea(0, {0.1f, 0.1f, 0.2f, 0.1f, 0.2f, 0.2f, 0.1f, 0.2f}, {1}, {});
    m_model->addLine(0, {-0.1f, -0.2f, -0.3f, -0.4f});
    m_model->addArea(1, {0.6f, 0.6f, 0.7f, 0.6f, 0.7f, 0.7f, 0.6f, 0.7f}, {}, {});
    ASSERT_TRUE(m_model->searchRequest());
    m_core->Drain();
    const auto calls = m_core->CallsOf("DeviceSmartSearch");
    ASSERT_EQ(calls.size(), 1u);
    // The reference looks into a request held by `calls`, so that list has to stay alive as long
    // as `sent` is used.
    const auto& sent = static_cast<const DeviceSmartSearchRequest&>(*calls[0].request);
    EXPECT_EQ(sent.deviceID, "d1");
    EXPECT_EQ(sent.channelId, "2");
    EXPECT_EQ(sent.fromDate, kTen);
    EXPECT_EQ(sent.toDate, kTen + 1800000);
    EXPECT_EQ(sent.overlappedId, 0);
    ASSERT_EQ(sent.areas.size(), 3u);
    ASSERT_EQ(sent.lines.size(), 2u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sent.areas[i].index, i + 1);
    // The third argument of addArea arrives as eventTypes and the fourth as aiTypes; a list left
    // empty is sent empty, as the third area shows.
    EXPECT_EQ(sent.areas[0].eventTypes, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(sent.areas[0].aiTypes, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(sent.areas[2].areaType, 1);
    EXPECT_TRUE(sent.areas[2].eventTypes.empty());
    EXPECT_EQ(sent.areas[0].coordinates.size(), 8u);
    EXPECT_EQ(sent.lines[0].index, 1);
    EXPECT_EQ(sent.lines[1].index, 2);
    // For a line the first argument is the event type, while for an area it is the area type.
    EXPECT_EQ(sent.lines[0].eventType, 2);
    EXPECT_EQ(sent.lines[0].coordinates, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

    // Clearing restarts both counters. Had they run on, the next line would be number 3 and the
    // next area number 4.
    m_model->clearRequest();
    m_model->addLine(1, {0, 0, 1, 1});
    m_model->addArea(0, {0, 0, 1, 0, 1, 1, 0, 1}, {0}, {});
    EXPECT_EQ(m_model->lines()[0].index, 1);
    EXPECT_EQ(m_model->areas()[0].index, 1);
}

TEST_F(SmartSearchTest, SearchesThatCannotBeSentSendNothing)
{
    QSignalSpy finished(m_model.get(), &SmartSearchViewModel::smartSearchFinished);
    QSignalSpy updated(m_model.get(), &SmartSearchViewModel::resultUpdated);
    // In turn: no channel part, a track part too many (selectChannel takes that form, a search
    // does not), an empty text, a channel d1 does not have, and a device the database does not
    // know.
    for (const char* channel : {"d1", "d1_2_0", "", "d1_9", "d9_2"}) {
        m_model->setSearchParam(kTen, kTen + 1000, 0, QString::fromLatin1(channel));
        EXPECT_FALSE(m_model->searchRequest()) << channel;
    }
    // The channel is one that can be searched, so the absent bridge alone makes this request fail.
    SmartSearchViewModel noBridge(static_cast<QCoreServiceManager*>(nullptr));
    noBridge.setSearchParam(kTen, kTen + 1000, 0, QStringLiteral("d1_2"));
    EXPECT_FALSE(noBridge.searchRequest());
    // Waiting first gives a stray call or signal the chance to show up; without it the zero counts
    // below would prove little.
    m_core->Drain();
    Pump();
    EXPECT_TRUE(m_core->CallsOf("DeviceSmartSearch").empty());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(updated.count(), 0);
}

TEST_F(SmartSearchTest, ResultsSortedFilteredAndListedForTheTimeline)
{
    QSignalSpy updated(m_model.get(), &SmartSearchViewModel::resultUpdated);
    QSignalSpy noData(m_model.get(), &SmartSearchViewModel::smartSearchNoData);
    SearchTrack(0);
    EXPECT_EQ(noData.count(), 0);
    ASSERT_EQ(updated.count(), 1);
    // The set offers the kinds to filter by. Five hits give four names, because kind 7 is left out
    // although its row is in the table.
    EXPECT_EQ(updated[0][0].value<QSet<QString>>(),
              (QSet<QString>{"MotionDetection", "Entering", "Exiting", "Passing"})); // not "Unknown"
    // Ascending by the time texts, whatever the device's order.
    EXPECT_EQ(m_model->totalCount(), 5);
    EXPECT_EQ(m_model->data(m_model->index(0, 0), SmartSearchViewModel::DeviceTimeRole).toLongLong(), kTen + 1000);
    EXPECT_EQ(m_model->data(m_model->index(4, 0), SmartSearchViewModel::DeviceTimeRole).toLongLong(), kTen + 5000);
    // Traced by time: +1000 is kind 0, +2000 kind 3, +3000 kind 1, +4000 kind 2 and +5000 kind 7.
    EXPECT_EQ(Column(1), (QStringList{"MotionDetection", "Passing", "Entering", "Exiting", "Unknown"}));
    EXPECT_EQ(m_model->data(m_model->index(4, 1), SmartSearchViewModel::EventImageRole).toString(), "Unknown");
    // Rows past the end give nothing.
    EXPECT_FALSE(m_model->data(m_model->index(5, 0), Qt::DisplayRole).isValid());

    // Column 1 sorts by its text, not by the kind number: "Exiting" stands above "Entering" in
    // descending order because x comes after n.
    m_model->sort(1, Qt::DescendingOrder);
    EXPECT_EQ(Column(1), (QStringList{"Unknown", "Passing", "MotionDetection", "Exiting", "Entering"}));
    // The filter keeps the sort order in force, and totalCount follows the rows shown. An empty
    // filter lets everything through again, the "Unknown" row included.
    m_model->filter({QStringLiteral("Entering"), QStringLiteral("Exiting")});
    EXPECT_EQ(Column(1), (QStringList{"Exiting", "Entering"}));
    EXPECT_EQ(m_model->totalCount(), 2);
    m_model->filter({});
    EXPECT_EQ(m_model->totalCount(), 5);

    // The timeline gets every hit in the device's order.
    const QVariantList timeline = m_model->getSelectedChannelResult();
    ASSERT_EQ(timeline.size(), 5);
    // Each entry is a list of time and kind number. The first is still the +4000 hit, so sorting
    // and filtering the table left the timeline alone.
    EXPECT_EQ(timeline[0].toList()[0].toLongLong(), kTen + 4000);
    EXPECT_EQ(timeline[0].toList()[1].toInt(), 2);
    EXPECT_EQ(timeline[4].toList()[1].toInt(), 7);

    // Hover: from row 3 to row 1 reports rows 1 to 3.
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->setHoveredRow(3, true);
    m_model->setHoveredRow(1, true);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[1][1].toModelIndex().row(), 3);
    // Row 1 is the hovered one by now, so leaving row 2 changes nothing and no signal is sent.
    m_model->setHoveredRow(2, false);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SmartSearchTest, EachTrackKeepsItsResultAndAnswersSwitchTheTable)
{
    SearchTrack(0);
    SearchTrack(1);
    // The answer of track 1 is shown even though nothing selected it.
    EXPECT_EQ(m_model->totalCount(), 1);
    // Results are kept under device, channel and track, so going back to track 0 shows its five
    // rows without a new search. A key never searched, such as "d1_3_0" below, empties both table
    // and timeline.
    m_model->selectChannel(QStringLiteral("d1_2_0"));
    EXPECT_EQ(m_model->totalCount(), 5);
    m_model->selectChannel(QStringLiteral("d1_2_1"));
    EXPECT_EQ(Column(1), QStringList{"Passing"});
    m_model->selectChannel(QStringLiteral("d1_3_0"));
    EXPECT_EQ(m_model->totalCount(), 0);
    EXPECT_TRUE(m_model->getSelectedChannelResult().isEmpty());

    // clear() forgets the results, not the request.
    m_model->clear();
    m_model->selectChannel(QStringLiteral("d1_2_0"));
    EXPECT_EQ(m_model->totalCount(), 0);
    EXPECT_EQ(m_model->areas().size(), 1u);
    QSignalSpy finished(m_model.get(), &SmartSearchViewModel::smartSearchFinished);
    // The request is still the one for track 1, so its single crossing comes back and is shown,
    // although track 0 was selected last.
    ASSERT_TRUE(m_model->searchRequest());
    ASSERT_TRUE(WaitFor([&] { Pump(); return finished.count() == 1; }));
    EXPECT_EQ(m_model->totalCount(), 1);
}

// The flag of smartSearchNoData tells the two cases apart: true for a search that worked but found
// nothing, false for one that failed. smartSearchFinished comes either way, or SearchTrack would
// never stop waiting successfully.
TEST_F(SmartSearchTest, FailureAndEmptyAnswerSayWhichWay)
{
    // Track 5 finds nothing; then the device fails.
    QSignalSpy noData(m_model.get(), &SmartSearchViewModel::smartSearchNoData);
    SearchTrack(5);
    ASSERT_EQ(noData.count(), 1);
    EXPECT_TRUE(noData[0][0].toBool());
    // Fills the table for track 0 first, so that the zero at the end shows the failed search
    // replacing those five rows and not just a table that was empty all along.
    SearchTrack(0);
    EXPECT_EQ(m_model->totalCount(), 5);
    m_core->SetAnswer("DeviceSmartSearch", [](const std::shared_ptr<RequestBase>&) {
        auto response = std::make_shared<DeviceSmartSearchResponse>();
        response->errorCode = ErrorCode::NetworkError;
        response->results = {Hit(kTen, 0)}; // not shown: the search failed
        return response;
    });
    SearchTrack(0);
    ASSERT_EQ(noData.count(), 2);
    EXPECT_FALSE(noData[1][0].toBool());
    EXPECT_EQ(m_model->totalCount(), 0);
}

TEST_F(SmartSearchTest, CancelTellsTheDeviceAndDropsTheAnswer)
{
    QSignalSpy finished(m_model.get(), &SmartSearchViewModel::smartSearchFinished);
    QSignalSpy searching(m_model.get(), &SmartSearchViewModel::searchingChanged);
    m_model->setSearchParam(kTen, kTen + 1800000, 0, QStringLiteral("d1_2"));
    m_model->addLine(0, {0, 0, 1, 1});
    ASSERT_TRUE(m_model->searchRequest());
    // The flag follows searchRequest and cancelSearch directly, before any event is processed; the
    // two changes counted are the switch on and the switch off.
    EXPECT_TRUE(m_model->searching());
    m_model->cancelSearch();
    EXPECT_FALSE(m_model->searching());
    EXPECT_EQ(searching.count(), 2);
    // Two rounds, since handling the first deliveries may lead to further work for the core. Only
    // then can a late answer be ruled out.
    m_core->Drain();
    Pump();
    m_core->Drain();
    Pump();
    const auto cancels = m_core->CallsOf("DeviceSmartSearchCancel");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<DeviceRequestBase>(cancels[0].request)->deviceID, "d1");
    // Giving up a smart search does not count as finishing it, unlike in the text search, where
    // cancelSearch itself raises searchFinished.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(m_model->totalCount(), 0);
    m_model->cancelSearch(); // nothing running: nothing sent
    m_core->Drain();
    EXPECT_EQ(m_core->CallsOf("DeviceSmartSearchCancel").size(), 1u);
}
