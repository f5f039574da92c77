// The grid list table under QAbstractItemModelTester: sorting, channel and
// attribute filters, hover, bookmarks, CSV export, the best-shot picture,
// and builds of older lists that must never install.

#include "GridListViewModel.h"

#include "ObjectSearchRig.h"

#include <Locale/QLocaleManager.h>
#include <LogCsvWriter.h>
#include <Records/MetaFilter.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using BridgeTest::WaitFor;
using Corvane::Device::MetaFilter;
using namespace ObjectSearchTest;

namespace {

// Six results with known times, channels, bookmarks and plates. Times are 6000 down to 1000 ms, so
// list[i] shows up as 6 - i in the expected orders below.
class GridListViewModelTest : public ::testing::Test
{
protected:
    GridListViewModelTest()
    {
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        rig.NameChannels({{"d1", "1", "alpha"}, {"d1", "2", "Beta"}, {"d2", "1", "gamma"}});
        // Newest first: rows 0..5.
        list = {Result("d1", 1, 6000), Result("d1", 2, 5000), Result("d2", 1, 4000),
                Result("d1", 1, 3000, AiClassType::Ocr), Result("d2", 1, 2000, AiClassType::Ocr),
                Result("d1", 2, 1000)};
        list[1].bookmarkId = "b1";
        list[3].ocrNumber = "AB123";
        list[4].ocrNumber = "12XY";
        // Thirty-two zeros stand for no bookmark, so only the row of time 5 counts as bookmarked
        // when sorting.
        list[5].bookmarkId = "00000000000000000000000000000000";
        list[0].personClothingTopColor = {"Red", "Blue"};
        list[2].personClothingTopColor = {"Red"};
    }

    // Hands the list to the model and runs the event loop until its rows are in. A failed ASSERT
    // here leaves only this helper, so the test goes on and its own checks fail as well.
    void Load()
    {
        // The spy is in place before setData so the signal cannot be missed.
        QSignalSpy finished(&model, &GridListViewModel::searchFinished);
        model.setData(&list);
        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    }
    // The display order, as record times in seconds.
    std::vector<int> Shown() const
    {
        // Each record has its own second, so the times identify the rows and one vector describes
        // both order and filtering.
        std::vector<int> times;
        for (int r = 0; r < model.rowCount(); ++r)
            times.push_back(static_cast<int>(model.data(model.index(r, 1), GridListViewModel::DeviceTimeRole).toLongLong() / 1000));
        return times;
    }

    Rig rig;
    std::vector<MetaAttribute> list;
    // Declared after list and rig, so it is destroyed before them. It keeps working with the
    // caller's list after the build: bookmark changes are written back into it.
    GridListViewModel model{rig.bridge.get()};
    // Watches the model's signals throughout each test. In Fatal mode a broken model rule, such as
    // rows changing without the matching signals, ends the test program instead of recording a
    // failure.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(GridListViewModelTest, SortsByDateChannelAndBookmark)
{
    Load();
    EXPECT_EQ(model.totalCount(), 6);
    EXPECT_EQ(model.data(model.index(1, 2), Qt::DisplayRole).toString(), "Beta");
    struct Case
    {
        int column;
        Qt::SortOrder order;
        std::vector<int> shown;
    };
    // The cases run one after another on the same model, and the last depends on the one before
    // it: column 3 has no order, so it must keep what the ascending bookmark sort left. In the
    // bookmark sorts the remaining rows stay newest first.
    const Case cases[] = {
        {1, Qt::AscendingOrder, {1, 2, 3, 4, 5, 6}},
        {1, Qt::DescendingOrder, {6, 5, 4, 3, 2, 1}},
        {0, Qt::DescendingOrder, {5, 6, 4, 3, 2, 1}}, // 32 zeros is no bookmark
        {0, Qt::AscendingOrder, {6, 4, 3, 2, 1, 5}},
        {3, Qt::DescendingOrder, {6, 4, 3, 2, 1, 5}}, // no order of its own: kept
    };
    for (const Case& c : cases) {
        model.sort(c.column, c.order);
        EXPECT_EQ(Shown(), c.shown) << c.column << " " << c.order;
    }
    // Each channel has two rows, so gamma fills rows 0 and 1, Beta 2 and 3, alpha 4 and 5. A
    // case-sensitive sort would put Beta at the end, after alpha.
    model.sort(2, Qt::DescendingOrder); // gamma, Beta, alpha
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), "gamma");
    EXPECT_EQ(model.data(model.index(2, 2), Qt::DisplayRole).toString(), "Beta");
    EXPECT_EQ(model.data(model.index(5, 2), Qt::DisplayRole).toString(), "alpha");
    model.sort(2, Qt::AscendingOrder);
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), "alpha");
}

TEST_F(GridListViewModelTest, ChannelAndAttributeFiltersNarrowTheRowsAndTheCount)
{
    Load();
    // A channel is chosen as device and channel joined by an underscore. The entry that matches no
    // channel is ignored and does not disturb the valid one.
    model.filter({"d2_1", "nonsense"});
    EXPECT_EQ(Shown(), (std::vector<int>{4, 2}));
    EXPECT_EQ(model.totalCount(), 2);
    // An empty choice lifts the channel filter; the next result has rows of d1 again.
    model.filter({});
    MetaFilter filter;
    filter.personClothingTop = {"Blue"};
    // Plain text matches anywhere in a plate, so both AB123 and 12XY pass.
    filter.ocrLicensePlateText = "12";
    model.applyFilter(filter);
    // Persons: red-blue passes, red alone fails, none passes; plates containing 12.
    EXPECT_EQ(Shown(), (std::vector<int>{6, 5, 3, 2, 1}));
    // With the trailing star the plate must begin with 12: 12XY stays and AB123, the row of time
    // 3, drops out.
    filter.ocrLicensePlateText = "12*";
    model.applyFilter(filter);
    EXPECT_EQ(Shown(), (std::vector<int>{6, 5, 2, 1}));
    EXPECT_EQ(model.totalCount(), 4);

    // A clear forgets the rows, their count and the attribute filter: a new
    // list shows every row newest first, also after its first sort.
    QSignalSpy count(&model, &GridListViewModel::totalCountChanged);
    model.clearData();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.totalCount(), 0);
    EXPECT_EQ(count.count(), 1);
    // A sort on the cleared model is not remembered, unlike one made while rows are being built:
    // the next load still comes up newest first.
    model.sort(1, Qt::AscendingOrder); // stops at its checks
    Load();
    EXPECT_EQ(Shown(), (std::vector<int>{6, 5, 4, 3, 2, 1}));
    // Sorting works the shown rows out again, so a filter that had survived the clear would show
    // here as missing rows.
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(Shown(), (std::vector<int>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(model.totalCount(), 6);
}

// A filter, channel choice or sort asked for while the rows are still being
// built is applied once they are in, not lost to the unfiltered rows.
TEST_F(GridListViewModelTest, ChoicesMadeWhileTheRowsAreBuiltApplyOnceTheyAreIn)
{
    QSignalSpy finished(&model, &GridListViewModel::searchFinished);
    // No event loop runs between this call and the two choices, so the finished build cannot have
    // been installed before they are made.
    model.setData(&list);
    MetaFilter filter;
    filter.personClothingTop = {"Blue"};
    model.applyFilter(filter);
    model.sort(1, Qt::AscendingOrder);
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    // All but the person in red alone, oldest first.
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(model.totalCount(), 5);
}

TEST_F(GridListViewModelTest, HoverChangesOnlyTheRowsBetweenAndBookmarksChangeOneCell)
{
    Load();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setHoveredRow(5, true);
    // Moving the hover from row 5 to row 2 must repaint both, and one signal for the range 2 to 5
    // covers them.
    model.setHoveredRow(2, true);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[1][1].toModelIndex().row(), 5);
    // Row 5 is no longer the hovered one, so its late leave event must neither signal nor clear
    // the hover on row 2.
    model.setHoveredRow(5, false);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(model.data(model.index(2, 3), GridListViewModel::HoveredRole).toBool());

    changed.clear();
    model.sort(1, Qt::AscendingOrder);
    // The bookmark is addressed by event, not by row. Oldest first, list[2] with time 4 sits in
    // row 3, so the model has to map the record through the current sort order.
    model.updateBookmark(list[2].eventLogId, "nb");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 3);
    // The signal names a single role, so a view need not refresh everything else in the cell.
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>({263}));
    EXPECT_EQ(model.data(model.index(3, 0), GridListViewModel::BookmarkIdRole).toString(), "nb");
    EXPECT_EQ(list[2].bookmarkId, "nb");
    // Removal goes by bookmark id. It belongs to list[1], time 5, which is row 4 in this order,
    // and the owner's record is emptied too.
    model.removeBookmark("b1");
    EXPECT_EQ(list[1].bookmarkId, "");
    EXPECT_EQ(model.data(model.index(4, 0), Qt::DisplayRole).toString(), "");
    model.updateBookmark("unknown", "x");
    // One signal for the update and one for the removal; the unknown event adds none.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(GridListViewModelTest, ExportQuotesFieldsAndDisarmsFormulas)
{
    // Changed before Load because the builder copies the list and takes its texts from that copy.
    list[3].ocrNumber = "=HYPERLINK(\"x\")";
    list[0].personGender = {"Male"};
    Load();
    QTemporaryDir folder;
    QSignalSpy exported(&model, &GridListViewModel::exportFinished);
    // True means only that the export was started; its outcome arrives later through
    // exportFinished.
    EXPECT_TRUE(model.exportCSV(folder.path(), "grid.csv"));
    EXPECT_FALSE(model.exportCSV(folder.path() + "/missing", "grid.csv"));
    // If both results are already in, wait() would sit out its timeout for a third signal, so the
    // count is checked first.
    ASSERT_TRUE(exported.count() > 1 || exported.wait(10000));
    // The second call reports first: its failure is signalled during the call, while the good
    // export's result needs the event loop.
    EXPECT_FALSE(exported.at(0).at(0).toBool()); // the missing folder, at once
    EXPECT_TRUE(exported.at(1).at(0).toBool());
    QFile file(folder.path() + "/grid.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the three-byte UTF-8 byte order mark, which is cut off before the text
    // is split into lines.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split('\n');
    ASSERT_EQ(lines.size(), 8); // header, six rows, the empty rest after the last "\n"
    EXPECT_EQ(lines[0], "Bookmark,Date&Time,Channel Name,Best Shot,Object Properties");
    // The expected time goes through the same field quoting as the export, as a date text may
    // itself hold a comma.
    const QString time = Corvane::Viewer::CsvField(model.data(model.index(0, 1), Qt::DisplayRole).toString());
    // The leading comma is the empty bookmark field. The properties hold commas, so that field is
    // quoted, with its trailing separator kept.
    EXPECT_EQ(lines[1], "," + time + ",alpha,O,\"Male, Red (Top), Blue (Top), \"");
    EXPECT_TRUE(lines[4].endsWith(",alpha,O,\"'=HYPERLINK(\"\"x\"\")\"")) << lines[4].toStdString();
}

TEST_F(GridListViewModelTest, BuildsOfAnOlderListOrOfAClearedOneNeverInstall)
{
    // The sizes 700, 300 and 6 all differ, so the row count noted at each model reset tells which
    // list was installed.
    std::vector<MetaAttribute> older(700, Result("d1", 1, 500));
    std::vector<MetaAttribute> cleared(300, Result("d1", 1, 400));
    QVector<int> installed;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { installed << model.rowCount(); });
    QSignalSpy finished(&model, &GridListViewModel::searchFinished);

    model.setData(&older);
    model.setData(&list); // a newer search's list before the older build arrived
    ASSERT_TRUE(WaitFor([&] { return finished.count() >= 1; }));
    model.setData(&cleared);
    // Clearing must also disown the build just started; the list set right after it is a new
    // request.
    model.clearData();
    model.setData(&list);
    ASSERT_TRUE(WaitFor([&] { return finished.count() >= 2; }));
    // Gives late builds the chance to arrive: without draining the core and running the event
    // loop, the checks below could pass merely because nothing had been delivered yet.
    rig.core->Drain();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Four lists were set but only two may report an end, one for each time the six-row list was
    // loaded.
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(installed.contains(700));
    EXPECT_FALSE(installed.contains(300));
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.totalCount(), 6);
}

TEST_F(GridListViewModelTest, APicturePastTwiceItsReportedSizeLeavesTheShownOne)
{
    Load();
    const std::vector<unsigned char> fits = Jpeg(640, 360);
    const std::vector<unsigned char> huge = Jpeg(1300, 200);
    // The first row's address gets the 640 by 360 picture and every other address the 1300 by 200
    // one.
    rig.ServeSnapshots([&](const std::string& url) { return url == list[0].imageUrl ? fits : huge; });
    QSignalSpy image(&model, &GridListViewModel::imageChanged);
    QSignalSpy width(&model, &GridListViewModel::imageWidthChanged);
    model.getBestShotImage("d1", QString::fromStdString(list[0].imageUrl));
    ASSERT_TRUE(WaitFor([&] { return image.count() == 1; }));
    EXPECT_EQ(model.image().size(), QSize(640, 360));
    EXPECT_EQ(width.count(), 1);
    model.getBestShotImage("d1", QString::fromStdString(list[1].imageUrl));
    // A refused picture sends no signal to wait for, so the pending work is run to its end before
    // checking that nothing changed.
    rig.core->Drain();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(image.count(), 1);
    EXPECT_EQ(model.imageWidth(), 640);
}

// Pictures of two presses answered the other way round: the later press's
// picture stays, the earlier one's late answer does not replace it.
TEST_F(GridListViewModelTest, OnlyTheLatestPressShowsItsPicture)
{
    Load();
    std::vector<Corvane::ResponseHandler> answers;
    std::vector<std::string> urls;
    std::mutex mutex;
    // The replier keeps each handler instead of answering, which lets the test choose the order of
    // the answers. An index into answers is the order in which the requests arrived.
    rig.core->SetReplier("DeviceUrlSnapShot", [&](const std::shared_ptr<Corvane::RequestBase>& base,
                                                  const Corvane::ResponseHandler& handler) {
        // The replier may be called on another thread, so the waits below take the same lock
        // before reading the size.
        std::lock_guard<std::mutex> lock(mutex);
        urls.push_back(std::static_pointer_cast<Corvane::Device::DeviceUrlSnapShotRequest>(base)->urlList.at(0));
        answers.push_back(handler);
    });
    // Answers one stored press with a picture of the given size, then runs the event loop so that
    // anything the handler posted to the model's thread takes effect before the next check.
    auto answer = [&](std::size_t press, int width, int height) {
        auto response = std::make_shared<Corvane::Device::DeviceUrlSnapShotResponse>();
        response->snapShots.push_back({true, urls.at(press), Jpeg(width, height)});
        answers.at(press)(response);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    QSignalSpy image(&model, &GridListViewModel::imageChanged);
    model.getBestShotImage("d1", QString::fromStdString(list[0].imageUrl));
    model.getBestShotImage("d1", QString::fromStdString(list[1].imageUrl));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return answers.size() == 2;
    }));
    // Each press gets its own size, so the picture's size tells whose answer is shown. The second
    // press is answered first.
    answer(1, 320, 180);
    ASSERT_TRUE(WaitFor([&] { return image.count() == 1; }));
    answer(0, 640, 360);
    // The first press's 640 by 360 answer comes last and must neither signal nor replace the 320
    // by 180 picture.
    EXPECT_EQ(image.count(), 1);
    EXPECT_EQ(model.image().size(), QSize(320, 180));

    // A clear drops the answer of a press made before it.
    model.getBestShotImage("d1", QString::fromStdString(list[2].imageUrl));
    // The request must have reached the replier before the clear, or there would be no earlier
    // press left to answer.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return answers.size() == 3;
    }));
    model.clearData();
    answer(2, 640, 360);
    EXPECT_EQ(image.count(), 1);
}

} // namespace
