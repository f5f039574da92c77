// The best-shot tile view over the bridge's stand-in core: pages of tiles
// with one snapshot request per device, bounded picture decode, the filter
// while paging, stale replies of an earlier search, the flagged view and
// the PNG export; pictures still being decoded when a new search starts.

#include "BestShotViewModel.h"

#include "ObjectSearchRig.h"

#include <BestShotItemModel.h>
#include <BestShotListModel.h>
#include <Locale/QLocaleManager.h>
#include <Records/MetaFilter.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QImage>
#include <QModelIndex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using BridgeTest::WaitFor;
using Corvane::Device::MetaFilter;
using namespace ObjectSearchTest;

namespace {

// Newest first, alternating between two recorders.
std::vector<MetaAttribute> Results(int count, AiClassType type = AiClassType::Person)
{
    std::vector<MetaAttribute> results;
    // Even indexes belong to d1, odd ones to d2, one second apart: i = 3 gives d2 at
    // 1699999997000. The LL keeps the product in 64 bits.
    for (int i = 0; i < count; ++i)
        results.push_back(Result(i % 2 ? "d2" : "d1", 1, 1700000000000 - i * 1000LL, type));
    return results;
}

// Sets up the rig, the view on its bridge and a model tester on the tile list. Pages finish
// asynchronously, so the tests spy on closeLoading and run the event loop until it has come often
// enough.
class BestShotViewModelTest : public ::testing::Test
{
protected:
    BestShotViewModelTest()
    {
        // Fixes the locale so that texts depending on it do not vary with the machine.
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        const std::vector<unsigned char> small = Jpeg(64, 36);
        // The default answer to each snapshot request; a test that needs other pictures calls
        // ServeSnapshots() again. Pictures are told apart by their size throughout these tests.
        rig.ServeSnapshots([small](const std::string&) { return small; });
    }

    // Runs the loop until the page's busy indicator closed.
    bool PageDone(QSignalSpy& closed, int count) { return WaitFor([&] { return closed.count() >= count; }); }
    // A reference to the model's own list, so it shows tiles added or cleared later.
    const QList<BestShotItemModel*>& Tiles() { return view.bestShotListModel()->items(); }

    // The order of these three matters: the view is built on the rig's bridge and the tester on
    // the view's list, and they are destroyed in reverse.
    Rig rig;
    BestShotViewModel view{rig.bridge.get()};
    QAbstractItemModelTester tester{view.bestShotListModel(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Traces 130 results: 60 tiles at first, then 20 for each request for more, and the last 10 at the
// end, which gives 80, 100, 120 and 130.
TEST_F(BestShotViewModelTest, PagesOfSixtyThenTwentyWithOneRequestPerDeviceAndPage)
{
    QSignalSpy opened(&view, &BestShotViewModel::openLoading);
    QSignalSpy closed(&view, &BestShotViewModel::closeLoading);
    view.setData(Results(130));
    // The tiles are there as soon as setData() returns, before any picture has arrived.
    EXPECT_EQ(Tiles().size(), 60);
    EXPECT_EQ(view.remainingCount(), 70);
    ASSERT_TRUE(PageDone(closed, 1));
    auto requests = rig.SnapshotRequests();
    // One request for each recorder, not for each tile; together they carry the 60 URLs of the
    // page.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]->deviceID, "d1");
    EXPECT_EQ(requests[1]->deviceID, "d2");
    EXPECT_EQ(requests[0]->urlList.size() + requests[1]->urlList.size(), 60u);
    EXPECT_EQ(view.bestShotCount(), 60);
    EXPECT_EQ(Tiles()[0]->image().size(), QSize(64, 36));
    EXPECT_EQ(Tiles()[0]->width(), 355); // 200 x 640 / 360, truncated
    EXPECT_GT(view.viewHeight(), 0);

    for (int expected : {80, 100, 120, 130}) {
        view.loadMoreBestShots();
        // opened.count() is the number of pages started so far, so this waits until the newest
        // page has closed as well.
        ASSERT_TRUE(PageDone(closed, opened.count()));
        EXPECT_EQ(Tiles().size(), expected);
    }
    // Five pages with two recorders in each.
    EXPECT_EQ(rig.SnapshotRequests().size(), 10u);
    view.loadMoreBestShots();
    EXPECT_EQ(opened.count(), 5); // nothing remains: no page, no indicator
    EXPECT_EQ(view.bestShotCount(), 130);
    // A zero height gives no ratio to work with, so the tile falls back to a width of 200, equal
    // to the height passed in.
    EXPECT_EQ(BestShotViewModel::TileWidth(640, 0, 200), 200);

    // After clearAll() a request for more must not start a page either.
    view.clearAll();
    view.loadMoreBestShots();
    EXPECT_EQ(opened.count(), 5);
}

// A picture that is too large or never arrives must not keep the busy indicator open. The tile
// stays, visible and with its placeholder, and the page ends as usual.
TEST_F(BestShotViewModelTest, OversizedOrFailedSnapshotsKeepThePlaceholderAndStillEndThePage)
{
    const std::vector<unsigned char> huge = Jpeg(1400, 400); // over twice 640 wide
    // Exactly twice 640 x 360 and still accepted, so the limit itself is allowed.
    const std::vector<unsigned char> fits = Jpeg(1280, 720);
    rig.ServeSnapshots([&](const std::string& url) { return url.find("000.jpg") != std::string::npos ? huge : fits; });
    std::vector<MetaAttribute> results = Results(4);
    results[1].imageUrl = "http://d2/shot/1699999999001.jpg"; // the only one served in full
    QSignalSpy closed(&view, &BestShotViewModel::closeLoading);
    view.setData(results);
    ASSERT_TRUE(PageDone(closed, 1));
    ASSERT_EQ(Tiles().size(), 4);
    int pictures = 0;
    for (const BestShotItemModel* tile : Tiles()) {
        EXPECT_TRUE(tile->visible());
        // Counts instead of naming a tile; each tile without the full picture has to show the
        // placeholder.
        pictures += tile->image().size() == QSize(1280, 720);
        if (tile->image().size() != QSize(1280, 720)) {
            EXPECT_EQ(tile->image(), BestShotItemModel::Placeholder());
        }
    }
    EXPECT_EQ(pictures, 1);

    view.clearAll();
    // Now the whole request fails, not just one picture, and the page must close all the same.
    rig.core->SetErrorCode("DeviceUrlSnapShot", Corvane::ErrorCode::NetworkError);
    view.setData(Results(3));
    // The spy keeps counting across clearAll(), so the second page is signal number two.
    ASSERT_TRUE(PageDone(closed, 2));
    EXPECT_EQ(view.bestShotCount(), 3);
    EXPECT_EQ(Tiles()[0]->image(), BestShotItemModel::Placeholder());
}

TEST_F(BestShotViewModelTest, TwoRecordersHandingOutTheSameUrlEachGetTheirOwnPicture)
{
    // Best-shot URLs are relative and a recorder's own: two recorders (and
    // two results of one) may name the same one.
    const std::vector<unsigned char> first = Jpeg(64, 36);
    // Same height but another width, so the size alone tells which recorder a picture came from.
    const std::vector<unsigned char> second = Jpeg(48, 36);
    rig.core->SetAnswer("DeviceUrlSnapShot", [&](const std::shared_ptr<Corvane::RequestBase>& base) {
        auto request = std::dynamic_pointer_cast<Corvane::Device::DeviceUrlSnapShotRequest>(base);
        auto response = std::make_shared<Corvane::Device::DeviceUrlSnapShotResponse>();
        // The reply repeats the URL, which is the same for both recorders; only the device id of
        // the request separates them.
        for (const std::string& url : request->urlList)
            response->snapShots.push_back({true, url, request->deviceID == "d1" ? first : second});
        return response;
    });
    std::vector<MetaAttribute> results = Results(3);
    for (MetaAttribute& result : results)
        result.imageUrl = "/vlk-cgi/ai.cgi?msubmenu=bestshot&action=view&Index=0";
    QSignalSpy closed(&view, &BestShotViewModel::closeLoading);
    view.setData(results);
    ASSERT_TRUE(PageDone(closed, 1));
    ASSERT_EQ(Tiles().size(), 3);
    // d1 has two tiles with this URL, and both must get its picture. Matching replies by URL alone
    // would give a d2 picture to a d1 tile or the other way round.
    for (const BestShotItemModel* tile : Tiles())
        EXPECT_EQ(tile->image().size(), tile->deviceId() == QLatin1String("d1") ? QSize(64, 36) : QSize(48, 36));
}

TEST_F(BestShotViewModelTest, PagingSkipsFilteredResultsUntilTheFilterIsCleared)
{
    std::vector<MetaAttribute> results = Results(100, AiClassType::Vehicle);
    // Every fourth result is red: 25 of 100, of which 15 are among the first 60 and 10 among the
    // remaining 40.
    for (size_t i = 0; i < results.size(); ++i)
        results[i].vehicleColor = {i % 4 == 0 ? "Red" : "Blue"};
    QSignalSpy closed(&view, &BestShotViewModel::closeLoading);
    view.setData(results);
    ASSERT_TRUE(PageDone(closed, 1));
    MetaFilter red;
    red.vehicleColor = {"Red"};
    view.applyFilter(red);
    // The filter hides the tiles already loaded and does not remove them, so bestShotCount() falls
    // to 15 while the list keeps its 60.
    EXPECT_EQ(view.bestShotCount(), 15);
    view.loadMoreBestShots();
    ASSERT_TRUE(PageDone(closed, 2));
    // The page passes over the blue results and takes the ten red ones: 60 + 10 = 70 tiles, 15 +
    // 10 = 25 shown, 40 - 10 = 30 left.
    EXPECT_EQ(Tiles().size(), 70); // the ten red ones left
    EXPECT_EQ(view.bestShotCount(), 25);
    EXPECT_EQ(view.remainingCount(), 30);
    view.loadMoreBestShots(); // only blue ones remain: nothing to fetch
    // Checked without waiting: a page with nothing to fetch closes its indicator before
    // loadMoreBestShots() returns, and the 30 blue results stay for later.
    EXPECT_EQ(closed.count(), 3);
    EXPECT_EQ(view.remainingCount(), 30);

    view.applyFilter(MetaFilter());
    // The 60 first tiles and the ten red ones are all shown again.
    EXPECT_EQ(view.bestShotCount(), 70);
    view.loadMoreBestShots();
    ASSERT_TRUE(PageDone(closed, 4));
    // Without a filter the results passed over earlier are taken up again, 20 of the 30.
    EXPECT_EQ(view.bestShotCount(), 90);
}

// Holds the reply to a first search at the device, starts a second search with the same URLs and
// then lets the old reply go. As the URLs are equal, only a check of which search a reply belongs
// to can keep the old picture out.
TEST_F(BestShotViewModelTest, RepliesOfAnEarlierSearchNeitherShowNorEndTheNewPage)
{
    std::mutex gateMutex;
    std::condition_variable gateWake;
    bool open = false;
    const std::vector<unsigned char> old = Jpeg(32, 18, Qt::green);
    rig.core->SetAnswer("DeviceUrlSnapShot", [&](const std::shared_ptr<Corvane::RequestBase>& base) {
        auto request = std::dynamic_pointer_cast<Corvane::Device::DeviceUrlSnapShotRequest>(base);
        std::unique_lock<std::mutex> lock(gateMutex);
        // Blocks the thread that answers, not the test's own, until the test opens the gate; the
        // predicate also covers the case that it is already open.
        gateWake.wait(lock, [&] { return open; });
        auto response = std::make_shared<Corvane::Device::DeviceUrlSnapShotResponse>();
        for (const std::string& url : request->urlList)
            response->snapShots.push_back({true, url, old});
        return response;
    });
    QSignalSpy closed(&view, &BestShotViewModel::closeLoading);
    // What the page shows when its busy indicator closes.
    QList<QSize> shownAtClose;
    QObject::connect(&view, &BestShotViewModel::closeLoading, [&] {
        for (const BestShotItemModel* tile : Tiles())
            shownAtClose << tile->image().size();
    });
    view.setData(Results(2)); // held at the device
    view.clearAll();
    const std::vector<unsigned char> fresh = Jpeg(64, 36);
    rig.ServeSnapshots([fresh](const std::string&) { return fresh; });
    {
        // The flag changes under the mutex, so a waiter cannot test it as false and then miss the
        // wake-up.
        std::lock_guard<std::mutex> lock(gateMutex);
        open = true;
    }
    gateWake.notify_all();
    view.setData(Results(2)); // the same URLs, a new search
    ASSERT_TRUE(PageDone(closed, 1));
    // Gives the late replies time to come in after the page has closed; without this the checks
    // below could pass before an old reply has arrived.
    rig.core->Drain();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // One close for two searches: neither clearAll() nor the old reply may send another.
    EXPECT_EQ(closed.count(), 1);
    // Sizes are taken at the moment of closing, so this also shows that the indicator closes only
    // once both new pictures are in place.
    EXPECT_EQ(shownAtClose, QList<QSize>({QSize(64, 36), QSize(64, 36)}));
}

TEST_F(BestShotViewModelTest, PicturesStillDecodingWhenANewSearchStartsAreDropped)
{
    // The pool is held, so that the first search's pictures are still
    // being decoded when the new search starts.
    std::mutex gateMutex;
    std::condition_variable gateWake;
    bool open = false;
    std::atomic<int> held{0};
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    // One blocking task for each thread of the global pool, so a decode started from now on has to
    // queue.
    for (int i = 0; i < threads; ++i)
        pool.start([&] {
            ++held;
            std::unique_lock<std::mutex> lock(gateMutex);
            gateWake.wait(lock, [&] { return open; });
        });
    // Goes on only when each pool thread is really held; a free one could decode the first
    // search's pictures too early.
    ASSERT_TRUE(WaitFor([&] { return held.load() == threads; }));
    const std::vector<unsigned char> old = Jpeg(32, 18, Qt::green);
    rig.ServeSnapshots([old](const std::string&) { return old; });
    QSignalSpy closed(&view, &BestShotViewModel::closeLoading);
    // What the page shows when its busy indicator closes.
    QList<QSize> shownAtClose;
    QObject::connect(&view, &BestShotViewModel::closeLoading, [&] {
        for (const BestShotItemModel* tile : Tiles())
            shownAtClose << tile->image().size();
    });
    // Lets outstanding replies arrive and be handled, without waiting for the pool.
    auto settle = [&] {
        rig.core->Drain();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    view.setData(Results(2));
    settle(); // the replies are in, their pictures wait for the pool
    // An arrived reply is not enough to end a page: its pictures must be decoded as well.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(Tiles()[0]->image(), BestShotItemModel::Placeholder());
    view.clearAll();
    const std::vector<unsigned char> fresh = Jpeg(64, 36);
    rig.ServeSnapshots([fresh](const std::string&) { return fresh; });
    view.setData(Results(2));
    // The second search's replies are in too, so decodes of both searches wait in the pool when
    // the gate opens.
    settle();
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        open = true;
    }
    gateWake.notify_all();
    ASSERT_TRUE(PageDone(closed, 1));
    // Also waits for the blocking tasks, which use the mutex and the flag on this stack. The
    // settle() after it delivers results that the pool queued for this thread.
    pool.waitForDone();
    settle();
    // The old decodes have finished too, yet they closed nothing and replaced no picture.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(shownAtClose, QList<QSize>({QSize(64, 36), QSize(64, 36)}));
}

// A second view collects the flagged tiles of the first. The copies keep a link back: removing the
// flag on a copy removes it on its source, so collecting again leaves that tile out.
TEST_F(BestShotViewModelTest, FlaggedTilesAreCopiesThatFlagTheirSource)
{
    QSignalSpy closed(&view, &BestShotViewModel::closeLoading);
    view.setData(Results(5));
    ASSERT_TRUE(PageDone(closed, 1));
    Tiles()[1]->setFlagChecked(true);
    Tiles()[3]->setFlagChecked(true);

    BestShotViewModel flagged(rig.bridge.get());
    flagged.addFlagedItem(&view);
    const auto& copies = flagged.bestShotListModel()->items();
    ASSERT_EQ(copies.size(), 2);
    // The copies keep the order of their sources, here tiles 1 and 3.
    EXPECT_EQ(copies[0]->eventLogId(), Tiles()[1]->eventLogId());
    EXPECT_EQ(copies[1]->image().size(), QSize(64, 36));
    EXPECT_EQ(flagged.bestShotCount(), 2);
    copies[0]->setFlagChecked(false);
    EXPECT_FALSE(Tiles()[1]->flagChecked());

    flagged.clearAll();
    flagged.addFlagedItem(&view);
    // Only tile 3 is still flagged in the first view.
    EXPECT_EQ(flagged.bestShotListModel()->items().size(), 1);

    // Collects both signals in one list, because their order is checked as well: the index comes
    // before the item.
    QStringList seen;
    QObject::connect(&view, &BestShotViewModel::selectedIndexChanged, [&] { seen << "index"; });
    QObject::connect(&view, &BestShotViewModel::selectedItemChanged, [&](BestShotItemModel* item) {
        seen << (item ? item->eventLogId() : QStringLiteral("none"));
    });
    view.setSelectedIndex(2);
    // There are five tiles, so index 9 has none. The index change is still announced, and the item
    // signal carries a null pointer that receivers must handle.
    view.setSelectedIndex(9);
    EXPECT_EQ(seen, QStringList({"index", Tiles()[2]->eventLogId(), "index", "none"}));
}

TEST_F(BestShotViewModelTest, ExportWritesOnePngPerShownTileInsideTheFolder)
{
    // Channel names go into the file names, so these two hold characters that act in a path: the
    // first would climb out of the folder, the second contains a separator.
    rig.NameChannels({{"d1", "1", "../x"}, {"d2", "1", "Gate: 2/East"}});
    std::vector<MetaAttribute> results = Results(5);
    results[4] = results[2]; // the same camera, time and object: one file
    results[4].imageUrl += "?again";
    QSignalSpy closed(&view, &BestShotViewModel::closeLoading);
    view.setData(results);
    ASSERT_TRUE(PageDone(closed, 1));
    // A hidden tile is not exported. Of the five, tile 1 is hidden and tile 4 falls together with
    // tile 2, which leaves three files.
    Tiles()[1]->setVisible(false);

    QTemporaryDir root;
    // Exports into a subfolder, so that a name with ".." would leave its file in root, where the
    // check below expects none.
    const QString folder = root.path() + "/shots";
    ASSERT_TRUE(QDir().mkpath(folder));
    view.exportImage(folder);
    // The export runs in the background; the folder may be listed only after its future has
    // finished.
    view.lastExport().waitForFinished();

    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3) << files.join(" ").toStdString();
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList());
    // Slashes and colons cannot stay in a file name, so the time has "-" and "_" in their place.
    const QString time = Tiles()[0]->displayTime().replace('/', '-').replace(':', '_');
    // The name starts with channel, time and object id, and "../x" has become "x". The pattern
    // below leaves the rest open but asks for at least one more character before ".png".
    const QString first = "x_" + time + "_" + QString::number(Tiles()[0]->metaAttribute().objectId) + "_";
    EXPECT_TRUE(files.filter(QRegularExpression("^" + QRegularExpression::escape(first) + ".+\\.png$")).size() == 1)
        << first.toStdString() << " in " << files.join(" ").toStdString();
    // In the second name the colon and the slash are dropped, not replaced.
    EXPECT_EQ(files.filter(QRegularExpression("^Gate 2East_")).size(), 1);
    for (const QString& file : files)
        EXPECT_EQ(QImage(folder + "/" + file).size(), QSize(64, 36)) << file.toStdString();
}

// A tile has two sizes of picture: the image role gives one scaled to the tile, while image() and
// the export give the full 640 x 360.
TEST_F(BestShotViewModelTest, TilesKeepTheirPictureSmallAndTheExportWritesItFull)
{
    const std::vector<unsigned char> full = Jpeg(640, 360);
    rig.ServeSnapshots([&](const std::string&) { return full; });
    QSignalSpy closed(&view, &BestShotViewModel::closeLoading);
    view.setData(Results(3));
    ASSERT_TRUE(PageDone(closed, 1));
    const QModelIndex first = view.bestShotListModel()->index(0);
    // Shown (the list's "image" role) at the tile's size, 355 x 200 less
    // its frame.
    EXPECT_EQ(view.bestShotListModel()->data(first, BestShotListModel::ImageRole).value<QImage>().size(), QSize(351, 198));
    EXPECT_EQ(Tiles()[0]->image().size(), QSize(640, 360));
    // A zoom out: the shown picture follows the tile.
    view.setBestShotHeight(100);
    // At height 100 the tile is 177 wide (100 x 640 / 360, truncated), and the picture shrinks
    // with it.
    EXPECT_EQ(view.bestShotListModel()->data(first, BestShotListModel::ImageRole).value<QImage>().size(), QSize(175, 98));

    QTemporaryDir root;
    // Exported while zoomed out, so files taken from the shown picture would come out at 175 x 98.
    view.exportImage(root.path());
    view.lastExport().waitForFinished();
    const QStringList files = QDir(root.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3) << files.join(" ").toStdString();
    for (const QString& file : files)
        EXPECT_EQ(QImage(root.path() + "/" + file).size(), QSize(640, 360)) << file.toStdString();

    // The flagged copies show the same small picture and export it full.
    Tiles()[1]->setFlagChecked(true);
    BestShotViewModel flagged{rig.bridge.get()};
    flagged.addFlagedItem(&view);
    ASSERT_EQ(flagged.bestShotListModel()->items().size(), 1);
    EXPECT_EQ(flagged.bestShotListModel()->items()[0]->image().size(), QSize(640, 360));
    // The copy carries the same encoded snapshot as its source, which is what lets it give the
    // full picture too.
    EXPECT_EQ(flagged.bestShotListModel()->items()[0]->snapshotBytes(), Tiles()[1]->snapshotBytes());
}

// Checks the content height against the real position of the last tile, since a height that is too
// small would make the last row unreachable by scrolling.
TEST_F(BestShotViewModelTest, TheContentReachesBelowTheLastRowAtEveryTileHeight)
{
    QSignalSpy closed(&view, &BestShotViewModel::closeLoading);
    // Narrow enough to wrap: at height 200 a tile is 355 wide, so only one fits in a row.
    view.setViewWidth(400);
    view.setData(Results(30));
    ASSERT_TRUE(PageDone(closed, 1));
    // 149 and 150 lie on either side of a step of the integer division below: 149 / 50 is 2 and
    // 150 / 50 is 3.
    for (const int height : {50, 100, 149, 150, 200, 300, 500}) {
        view.setBestShotHeight(height);
        const BestShotItemModel* last = Tiles().back();
        // The distance from one row to the next: 200 + 4 + 6 = 210 at height 200.
        const int pitch = height + height / 50 + 6;
        EXPECT_GE(view.viewHeight(), last->y() + last->height()) << height;
        const int rows = view.bestShotListModel()->rowWidths().size();
        // Row numbers start at zero, and rowWidths() holds one entry for each row.
        EXPECT_EQ(last->rowNumber(), rows - 1) << height;
        // A row counts with the larger of the two values. At height 50 the pitch is 57 and height
        // + 8 wins with 58; at 150 the pitch of 159 wins over 158.
        EXPECT_EQ(view.viewHeight(), rows * std::max(pitch, height + 8)) << height;
    }
}

} // namespace
