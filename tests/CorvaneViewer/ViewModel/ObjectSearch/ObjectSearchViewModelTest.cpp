// The object search view model over the stand-in core: one request per
// device and class, pieces counted and the sorted results handed to the
// pane, the tiles and the table, failing and empty devices, a cancel that
// reaches every unfinished device, pieces of an earlier search dropped,
// filters and bookmark events.

#include "ObjectSearchRig.h"
#include "ObjectSearchViewModel.h"

#include <BestShotItemModel.h>
#include <BestShotListModel.h>
#include <Events/CoreFullInfoEvent.h>
#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <QCoreServiceEvent.h>
#include <Records/Bookmark.h>
#include <Records/MetaFilter.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QModelIndex>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace ObjectSearchTest;
using BridgeTest::WaitFor;
using Corvane::ResponseHandler;
using Corvane::Device::DeviceMetaAttributeSearchRequest;
using Corvane::Device::DeviceMetaAttributeSearchResponse;
using Corvane::Device::MetaFilter;

namespace {

// Stands for one part of a device's answer. The total is what the device announces for its whole
// search, not the size of this part, and more sets the flag that further parts follow. The error
// is Success unless a test gives another.
std::shared_ptr<DeviceMetaAttributeSearchResponse> Piece(const std::string& device, int total,
                                                         std::vector<MetaAttribute> results, bool more,
                                                         Corvane::ErrorCode error = Corvane::ErrorCode::Success)
{
    auto piece = std::make_shared<DeviceMetaAttributeSearchResponse>();
    piece->deviceId = device;
    piece->totalCount = total;
    piece->results = std::move(results);
    piece->isContinue = more;
    piece->errorCode = error;
    return piece;
}

// Requests are recorded and left unanswered, so each test decides which device sends what, and
// when. The usual course is Search, which returns once the requests are recorded, then Send for
// each piece, then checks on the signal counters and on the model's views.
class ObjectSearchViewModelTest : public ::testing::Test
{
protected:
    // Held through a shared pointer because the repliers keep a copy of it and so do not depend on
    // the fixture's lifetime. The mutex covers both members, and the repliers and accessors take
    // it before touching them.
    struct Asked
    {
        std::mutex mutex;
        std::vector<std::string> operations; // "<operation> <device> <class> <channels>"
        std::map<std::string, ResponseHandler> handlers; // the latest request's, by device
    };

    void SetUp() override
    {
        // A tile counts as visible only once its picture has arrived, so the snapshots must be
        // answered even where no test looks at them.
        rig.ServeSnapshots([](const std::string&) { return Jpeg(64, 36); });
        for (const char* operation : {"DeviceMetaAttributeSearch", "DeviceOcrSearch"}) {
            // Both operations share this code, and the name captured from the loop records which
            // of them the model chose. The lambda stores the handler without calling it, so the
            // request stays open until a test sends a piece.
            rig.core->SetReplier(operation, [asked = asked, operation](const std::shared_ptr<Corvane::RequestBase>& base,
                                                                        const ResponseHandler& handler) {
                auto request = std::dynamic_pointer_cast<DeviceMetaAttributeSearchRequest>(base);
                std::string channels;
                for (const std::string& channel : request->channelIDList)
                    channels += (channels.empty() ? "" : ",") + channel;
                std::lock_guard<std::mutex> lock(asked->mutex);
                asked->operations.push_back(std::string(operation) + " " + request->deviceID + " " +
                                            std::to_string(request->classType) + " " + channels);
                // A later request to the same device overwrites the handler, so a test that needs
                // the earlier one must copy it first.
                asked->handlers[request->deviceID] = handler;
            });
        }
        model = std::make_unique<ObjectSearchViewModel>(rig.bridge.get());
        // Connected before any search, so the counters include signals that a search emits while
        // it is starting, such as the first received count of 0.
        QObject::connect(model.get(), &ObjectSearchViewModel::closeLoading, [this] { ++closed; });
        QObject::connect(model.get(), &ObjectSearchViewModel::popupNoResult, [this] { ++noResult; });
        QObject::connect(model.get(), &ObjectSearchViewModel::receivedMetaCountChangedEvent,
                         [this](int count) { received.push_back(count); });
    }
    // The core is drained first so that its pending work is done while the model still exists. The
    // model is then dropped by hand: its lambdas write to closed, noResult and received, which are
    // declared after it and would otherwise be destroyed before it.
    void TearDown() override
    {
        rig.core->Drain();
        model.reset();
    }

    // The range is fixed at 08:00 to 09:00 UTC, and the repliers ignore it, so result times such
    // as 1000 need not lie inside. After the drain, Operations and HandlerOf can be read without
    // waiting.
    void Search(const QStringList& channels, int classType = 0, bool allDevice = false)
    {
        const QDateTime from(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
        model->searchRequest(from, from.addSecs(3600), channels, classType, allDevice);
        rig.core->Drain();
    }
    // Returns a copy, which stays usable after a later search replaces the entry. For a device
    // that was never asked the map yields an empty handler, which Send then reports as a failure.
    ResponseHandler HandlerOf(const std::string& device)
    {
        std::lock_guard<std::mutex> lock(asked->mutex);
        return asked->handlers[device];
    }
    // A piece as the device sends it, through the bridge to the GUI thread.
    void Send(const std::string& device, const std::shared_ptr<DeviceMetaAttributeSearchResponse>& piece)
    {
        Send(HandlerOf(device), piece);
    }
    // Takes the handler itself, so a piece can be sent on behalf of an earlier search; it may also
    // be null, as an answer without content. The assertion leaves only this function, so the
    // calling test goes on after a failure.
    void Send(const ResponseHandler& handler, const std::shared_ptr<Corvane::ResponseBase>& piece)
    {
        ASSERT_TRUE(handler);
        handler(piece);
        // Handling one queued event may post another, hence several short rounds instead of one.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::vector<std::string> Operations()
    {
        std::lock_guard<std::mutex> lock(asked->mutex);
        return asked->operations;
    }
    // The core's call log is not reset between searches, so a second cancel appends to the devices
    // of the first.
    std::vector<std::string> CancelledDevices() const
    {
        std::vector<std::string> devices;
        for (const auto& call : rig.core->CallsOf("DeviceAiSearchCancel"))
            devices.push_back(std::static_pointer_cast<Corvane::Device::DeviceRequestBase>(call.request)->deviceID);
        return devices;
    }
    // Lists the tiles in model order without asking whether they are visible, so it works before
    // the pictures are in; VisibleTiles gives the filtered number.
    std::vector<qint64> TileTimes()
    {
        std::vector<qint64> times;
        for (const BestShotItemModel* item : model->bestShotViewModel()->bestShotListModel()->items())
            times.push_back(item->deviceTime());
        return times;
    }
    int VisibleTiles() { return model->bestShotViewModel()->bestShotListModel()->visibleCount(); }

    // Declared before the model, so the core and the bridge are destroyed after it.
    Rig rig;
    std::shared_ptr<Asked> asked = std::make_shared<Asked>();
    std::unique_ptr<ObjectSearchViewModel> model;
    int closed = 0;
    int noResult = 0;
    std::vector<int> received;
};

TEST_F(ObjectSearchViewModelTest, RequestsGoOnePerDeviceWithItsChannelsAndTheClass)
{
    // The two d1 channels share one request. The last two names do not have the form of one device
    // and one channel around a single underscore, and no request is made for them. Class 7 goes
    // out as 0.
    Search({"d1_1", "d1_2", "d2_5", "nounderscore", "a_b_c"}, 7);
    EXPECT_EQ(Operations(), (std::vector<std::string>{"DeviceMetaAttributeSearch d1 0 1,2",
                                                      "DeviceMetaAttributeSearch d2 0 5"}));
    EXPECT_EQ(model->outstandingResponses(), 2);
    // Class 3 uses the plate search operation. The search starts while the first is still open,
    // and replacing that one emits no closeLoading, as the single close counted at the end shows.
    Search({"d1_4"}, 3);
    EXPECT_EQ(Operations().back(), "DeviceOcrSearch d1 3 4");

    // All devices: the channels with one of the four AI searches.
    auto event = std::make_shared<Corvane::Core::FullInfoEvent>();
    // Channel 2 has only the smart search and is left out, so d3 is asked for "1,3". The only
    // channel of d4 has the event search, so d4 gets no request.
    Corvane::Core::Device& d3 = event->devices["d3"];
    d3.deviceID = "d3";
    d3.channels["1"].supportFaceSearch = true;
    d3.channels["2"].supportSmartSearch = true;
    d3.channels["3"].supportOcrSearch = true;
    event->devices["d4"].deviceID = "d4";
    event->devices["d4"].channels["1"].supportEventSearch = true;
    rig.bridge->DB()->UpdateByEvent(event);
    // With the all-devices flag the given list is ignored: d1 is not asked again, and the number
    // of requests becomes 2 + 1 + 1 = 4.
    Search({"d1_1"}, 2, true);
    EXPECT_EQ(Operations().back(), "DeviceMetaAttributeSearch d3 2 1,3");
    EXPECT_EQ(Operations().size(), 4u);
    EXPECT_EQ(noResult, 0);

    // Nothing able to search: closed at once with the no-result message.
    event->devices.erase("d3");
    // The event replaces what the cache held, so without d3 only d4 is left, which cannot search.
    rig.bridge->DB()->UpdateByEvent(event);
    Search({}, 0, true);
    EXPECT_EQ(Operations().size(), 4u);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(noResult, 1);
    EXPECT_EQ(model->outstandingResponses(), 0);
}

// The second device ends its share in each of the ways a device can.
TEST_F(ObjectSearchViewModelTest, PiecesAreCountedAndTheSortedResultsReachPaneTilesAndTable)
{
    const std::vector<std::shared_ptr<DeviceMetaAttributeSearchResponse>> endings = {
        Piece("d2", 0, {}, false, Corvane::ErrorCode::NetworkError),
        nullptr,
        Piece("d2", 9, {}, true), // an empty first piece ends the device whatever its flag says
    };
    for (const auto& ending : endings) {
        // The same model serves each round, so these two start afresh. noResult is not reset,
        // because it has to stay 0 through the whole loop.
        received.clear();
        closed = 0;
        Search({"d1_1", "d2_1"});
        Send("d1", Piece("d1", 5, {Result("d1", 1, 2000), Result("d1", 1, 5000)}, true));
        Send("d1", Piece("d1", 5, {Result("d1", 1, 1000), Result("d1", 1, 4000)}, true));
        // Both pieces announce 5, and the total is still 5 and not 10: a device's total counts
        // once, however many pieces repeat it.
        EXPECT_EQ(model->totalMetaCount(), 5);
        Send("d2", ending);
        // The second device is done but the first has announced more, so the loading display must
        // stay open.
        EXPECT_EQ(closed, 0);
        Send("d1", Piece("d1", 5, {Result("d1", 1, 3000)}, false));

        // 0 comes from the start of the search, then 2, 2 + 2 = 4 and 4 + 1 = 5. The ending of d2
        // adds no entry, and in the third round its announced 9 does not reach the total either.
        EXPECT_EQ(received, (std::vector<int>{0, 2, 4, 5}));
        EXPECT_EQ(model->totalMetaCount(), 5) << "each device's total once; the failing one adds nothing";
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(noResult, 0);
        EXPECT_EQ(model->outstandingResponses(), 0);
        // Newest first, although the pieces arrived as 2000, 5000, 1000, 4000, 3000.
        EXPECT_EQ(TileTimes(), (std::vector<qint64>{5000, 4000, 3000, 2000, 1000}));
        EXPECT_TRUE(model->objectSearchFilterViewModel()->isObjectOptionFlickableVisible());
        // The pane refers to the model's own result vector, not to a copy.
        EXPECT_EQ(model->objectSearchFilterViewModel()->evaluatedResults(), &model->results());
        // The table is built in the background, so its count has to be waited for, while the tiles
        // are ready at once.
        EXPECT_TRUE(WaitFor([&] { return model->gridListViewModel()->totalCount() == 5; }));
    }
}

TEST_F(ObjectSearchViewModelTest, ASearchThatFindsNothingShowsTheNoResultMessage)
{
    Search({"d1_1"});
    // One empty piece from the only device ends the search: the loading display closes and the
    // message appears, and the filter area stays hidden.
    Send("d1", Piece("d1", 0, {}, false));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(noResult, 1);
    EXPECT_FALSE(model->objectSearchFilterViewModel()->isObjectOptionFlickableVisible());
    EXPECT_TRUE(TileTimes().empty());
}

TEST_F(ObjectSearchViewModelTest, CancelReachesEveryUnfinishedDeviceAndShowsWhatArrived)
{
    Search({"d1_1", "d2_1", "d3_1"});
    Send("d3", Piece("d3", 1, {Result("d3", 1, 1500)}, false)); // finished
    Send("d1", Piece("d1", 9, {Result("d1", 1, 1000), Result("d1", 1, 3000)}, true));
    Send("d1", Piece("d1", 9, {Result("d1", 1, 2000)}, true));
    // d2 has sent nothing yet.
    model->cancel();
    rig.core->Drain();
    // The finished d3 is in the list as well: the cancel goes to each device of the search.
    EXPECT_EQ(CancelledDevices(), (std::vector<std::string>{"d1", "d2", "d3"}));
    EXPECT_EQ(closed, 1);
    // Results of the finished and the interrupted device are merged into one order by time.
    EXPECT_EQ(TileTimes(), (std::vector<qint64>{3000, 2000, 1500, 1000}));
    EXPECT_TRUE(model->objectSearchFilterViewModel()->isObjectOptionFlickableVisible());

    // What still comes changes nothing, the counts included.
    Send("d1", Piece("d1", 9, {Result("d1", 1, 9000)}, false));
    Send("d2", Piece("d2", 4, {Result("d2", 1, 8000)}, false));
    // Received is 1 from d3 plus 2 + 1 from d1. The total is 1 + 9 = 10; the 4 that d2 announces
    // after the cancel is not added.
    EXPECT_EQ(model->receivedMetaCount(), 4);
    EXPECT_EQ(model->totalMetaCount(), 10);
    EXPECT_EQ(model->results().size(), 4u);
    EXPECT_EQ(closed, 1);

    // Before any piece: every device is still asked to stop; nothing shows.
    Search({"d1_1", "d2_1"});
    model->cancel();
    rig.core->Drain();
    EXPECT_EQ(CancelledDevices(), (std::vector<std::string>{"d1", "d2", "d3", "d1", "d2"}));
    EXPECT_TRUE(TileTimes().empty());
    // A cancelled search without results is not reported as one that found nothing.
    EXPECT_EQ(noResult, 0);
}

TEST_F(ObjectSearchViewModelTest, PiecesOfAnEarlierSearchNeverMixWithANewOne)
{
    Search({"d1_1"});
    // Copied now, because the next Search stores a new handler for d1 under the same key.
    const ResponseHandler first = HandlerOf("d1");
    Send(first, Piece("d1", 9, {Result("d1", 1, 1000)}, true));
    model->cancel();
    Search({"d1_1"});
    // The cancelled search's last piece arrives after the new search began.
    Send(first, Piece("d1", 9, {Result("d1", 1, 7000)}, false));
    // Had the late piece counted, received would be 1 and its end flag would have closed the new
    // request, leaving 0 outstanding.
    EXPECT_EQ(model->receivedMetaCount(), 0);
    EXPECT_EQ(model->outstandingResponses(), 1);
    Send("d1", Piece("d1", 1, {Result("d1", 1, 2000)}, false));
    EXPECT_EQ(TileTimes(), (std::vector<qint64>{2000}));
    // The 9 announced by the cancelled search has not been carried over.
    EXPECT_EQ(model->totalMetaCount(), 1);
    // The table's build of that search is in before the next one starts.
    ASSERT_TRUE(WaitFor([&] { return model->gridListViewModel()->totalCount() == 1; }));

    // After clear, nothing of the old search counts either (the table keeps
    // its last count, but no row).
    Search({"d1_1"});
    const ResponseHandler third = HandlerOf("d1");
    model->clear();
    EXPECT_EQ(model->gridListViewModel()->rowCount(QModelIndex()), 0);
    // The device answers as if nothing had happened; the handler belongs to a search that clear
    // has ended, so its result must not show up anywhere.
    Send(third, Piece("d1", 3, {Result("d1", 1, 3000)}, false));
    EXPECT_EQ(model->receivedMetaCount(), 0);
    EXPECT_TRUE(model->results().empty());
    EXPECT_TRUE(TileTimes().empty());
    EXPECT_EQ(model->gridListViewModel()->rowCount(QModelIndex()), 0);
    EXPECT_FALSE(model->isCancelled());
}

TEST_F(ObjectSearchViewModelTest, ThePanesTicksAndThePopUpsApplyNarrowEveryView)
{
    // The two results differ in time and top colour only, so a colour filter separates them. Red
    // is newer and becomes tile 0, blue tile 1.
    MetaAttribute red = Result("d1", 1, 2000);
    red.personClothingTopColor = {"Red"};
    MetaAttribute blue = Result("d1", 1, 1000);
    blue.personClothingTopColor = {"Blue"};
    Search({"d1_1"});
    Send("d1", Piece("d1", 2, {red, blue}, false));
    ASSERT_TRUE(WaitFor([&] { return VisibleTiles() == 2; })) << "once their pictures are in";

    ObjectSearchFilterViewModel* pane = model->objectSearchFilterViewModel();
    EXPECT_TRUE(pane->isPersonClothingTopRedButtonVisible() && pane->isPersonClothingTopBlueButtonVisible());
    pane->setIsPersonClothingTopRedButtonChecked(true);
    // The tick alone is not applied here; this call emits filterChanged, upon which the model
    // filters its views. The tiles follow at once, the table a little later.
    pane->setMetaAttribute();
    EXPECT_EQ(VisibleTiles(), 1);
    EXPECT_TRUE(WaitFor([&] { return model->gridListViewModel()->totalCount() == 1; }));

    // The pop-up starts from the pane; its Apply replaces the pane's ticks.
    model->updateBestshotTooltipChecked();
    BestshotFilterTooltipModel* popup = model->bestshotFilterTooltipModel();
    EXPECT_TRUE(popup->isPersonClothingTopRedButtonChecked());
    popup->setIsPersonClothingTopRedButtonChecked(false);
    popup->setIsPersonClothingTopBlueButtonChecked(true);
    // Goes through the model back to the pane: Blue replaces Red there, and the tiles are filtered
    // anew. The visible count is 1 before and after, so the check on tile 1 is what proves that
    // the shown tile has changed.
    popup->applyFilter();
    EXPECT_TRUE(pane->isPersonClothingTopBlueButtonChecked());
    EXPECT_FALSE(pane->isPersonClothingTopRedButtonChecked());
    ASSERT_EQ(VisibleTiles(), 1);
    EXPECT_EQ(model->bestShotViewModel()->bestShotListModel()->items()[1]->visible(), true);
    EXPECT_TRUE(WaitFor([&] { return model->gridListViewModel()->totalCount() == 1; }));

    // Nothing ticked: every tile again.
    pane->clearAllObjectOptionChecked();
    model->applyFilter();
    EXPECT_EQ(VisibleTiles(), 2);
    EXPECT_TRUE(WaitFor([&] { return model->gridListViewModel()->totalCount() == 2; }));
}

TEST_F(ObjectSearchViewModelTest, BookmarkEventsReachTheTilesPastABookmarkOfNoResult)
{
    Search({"d1_1"});
    // Result builds the event log id from device and time, so the newest tile has "d1-3000" and
    // the last one "d1-1000"; the bookmarks below refer to these.
    Send("d1", Piece("d1", 3, {Result("d1", 1, 3000), Result("d1", 1, 2000), Result("d1", 1, 1000)}, false));
    QStringList added;
    QObject::connect(model.get(), &ObjectSearchViewModel::bookmarkAdded,
                     [&](QString eventLogId, QString bookmarkId) { added << eventLogId + "=" + bookmarkId; });
    auto add = std::make_shared<Corvane::Device::DeviceAddBookmarksEvent>();
    // The entry without an event log id stands in the middle, so a loop that stopped at it would
    // miss b3.
    for (const auto& [eventLogId, bookmarkId] : std::vector<std::pair<std::string, std::string>>{
             {"d1-3000", "b1"}, {"", "b2"}, {"d1-1000", "b3"}}) {
        Corvane::Core::Bookmark bookmark;
        bookmark.eventLogID = eventLogId;
        bookmark.bookmarkID = bookmarkId;
        add->bookmarks.push_back(bookmark);
    }
    // Handed to the model directly and not sent through the core, so signals and tiles can be
    // checked without waiting.
    model->onCoreServiceEventTriggered(QCoreServiceEventPtr(new QCoreServiceEvent(add)));
    // The time bookmark between them names no result; the third still does.
    EXPECT_EQ(added, (QStringList{"d1-3000=b1", "d1-1000=b3"}));
    // A reference to the model's list, read again after the removal below; it depends on bookmark
    // events changing the tiles in place.
    const auto& tiles = model->bestShotViewModel()->bestShotListModel()->items();
    EXPECT_EQ(tiles[0]->bookmarkId(), "b1");
    EXPECT_EQ(tiles[1]->bookmarkId(), "");
    EXPECT_EQ(tiles[2]->bookmarkId(), "b3");
    ASSERT_TRUE(WaitFor([&] { return model->gridListViewModel()->rowCount() == 3; }));
    // Row 2 is the oldest result, the same one as tile 2, so the table must carry b3 too.
    EXPECT_EQ(model->gridListViewModel()->data(model->gridListViewModel()->index(2, 0), GridListViewModel::BookmarkIdRole)
                  .toString(),
              "b3");

    auto remove = std::make_shared<Corvane::Device::DeviceRemoveBookmarksEvent>();
    // A removal names only the bookmark, so the tile has to be found by its bookmark id and not by
    // an event log id.
    remove->bookmarkIds = {"b1"};
    model->onCoreServiceEventTriggered(QCoreServiceEventPtr(new QCoreServiceEvent(remove)));
    EXPECT_EQ(tiles[0]->bookmarkId(), "");
    // An empty event pointer must be ignored; the test passes if the call returns.
    model->onCoreServiceEventTriggered(QCoreServiceEventPtr());
}

// Totals the devices announce add up without wrapping: a device that claims
// the most an int holds leaves the progress at that, not negative.
TEST_F(ObjectSearchViewModelTest, AnnouncedTotalsStopAtTheLargestCount)
{
    Search({"d1_1", "d2_1"});
    Send("d1", Piece("d1", std::numeric_limits<int>::max(), {Result("d1", 1, 2000)}, true));
    // Adding 5 to 2147483647 would overflow an int, so the sum has to stop at the maximum.
    Send("d2", Piece("d2", 5, {Result("d2", 1, 1000)}, false));
    EXPECT_EQ(model->totalMetaCount(), std::numeric_limits<int>::max());
    // A second piece of d1 with a negative total: it must not lower the sum, while its result
    // still counts, giving 1 + 1 + 1 = 3 received.
    Send("d1", Piece("d1", -7, {Result("d1", 1, 3000)}, false));
    EXPECT_EQ(model->totalMetaCount(), std::numeric_limits<int>::max());
    EXPECT_EQ(model->receivedMetaCount(), 3);
}

// Clearing the page forgets the results and what was offered for them: the
// pane's options, the table's rows, count and attribute filter.
TEST_F(ObjectSearchViewModelTest, ClearForgetsResultsOptionsCountAndFilter)
{
    Search({"d1_1"});
    MetaAttribute red = Result("d1", 1, 2000);
    red.personClothingTopColor = {"Red"};
    // The second result has no top colour; it passes a colour filter, which the row counts below
    // rely on.
    Send("d1", Piece("d1", 2, {red, Result("d1", 1, 1000)}, false));
    GridListViewModel* table = model->gridListViewModel();
    ASSERT_TRUE(WaitFor([&] { return table->totalCount() == 2; }));
    ObjectSearchFilterViewModel* pane = model->objectSearchFilterViewModel();
    ASSERT_TRUE(pane->isPersonClothingTopRedButtonVisible());
    pane->setIsPersonClothingTopRedButtonChecked(true);
    pane->setMetaAttribute();
    EXPECT_EQ(table->rowCount(), 2); // the untopped one passes too
    MetaFilter blue;
    blue.personClothingTop = {"Blue"};
    // Set on the table itself, past the pane. Blue removes the red result and keeps the one
    // without a colour, leaving 1 row, so a filter that survived clear would show in the next
    // search.
    table->applyFilter(blue);
    EXPECT_EQ(table->rowCount(), 1);

    model->clear();
    EXPECT_FALSE(pane->isObjectOptionFlickableVisible());
    EXPECT_FALSE(pane->isPersonClothingTopRedButtonVisible());
    EXPECT_FALSE(pane->isPersonClothingTopRedButtonChecked());
    EXPECT_EQ(table->rowCount(), 0);
    // The count is checked apart from the rows, because a table could drop its rows and still
    // report the old number.
    EXPECT_EQ(table->totalCount(), 0);
    EXPECT_EQ(model->receivedMetaCount(), 0);
    EXPECT_EQ(model->totalMetaCount(), 0);

    // The next search's rows are not narrowed by the forgotten filter.
    Search({"d1_1"});
    // The same two results as before, so any difference in the rows could only come from the old
    // filter.
    Send("d1", Piece("d1", 2, {red, Result("d1", 1, 1000)}, false));
    ASSERT_TRUE(WaitFor([&] { return table->totalCount() == 2; }));
    // Both rows have to survive a new sort as well. With Blue still held, the red result would be
    // missing and the count would be 1.
    table->sort(1, Qt::AscendingOrder);
    EXPECT_EQ(table->rowCount(), 2);
}

} // namespace
