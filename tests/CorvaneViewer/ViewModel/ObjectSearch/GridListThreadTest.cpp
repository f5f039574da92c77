// The grid list's row builder: the cells and texts of each result, the
// camera list and row orders, builds from a copy of the owner's list, and
// pass numbers that say which list a build came from.

#include "GridListThread.h"

#include "ObjectSearchRig.h"

#include <Locale/QLocaleManager.h>

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using BridgeTest::WaitFor;
using namespace ObjectSearchTest;

namespace {

// One processCompleted signal, kept by value. list only identifies the owner's list: the tests
// compare the address and must not read rows through it, since the owner may have changed or
// emptied that list by then.
struct Build
{
    std::vector<MetaAttribute>* list = nullptr;
    QVector<QVector<QVariant>> rows;
    QVector<int> byTime;
    QVector<int> byCamera;
    QVector<QStringList> cameras;
    QSet<QString> objects;
    quint64 pass = 0;
};

class GridListThreadTest : public ::testing::Test
{
protected:
    GridListThreadTest()
    {
        // The expected property texts are English and the date texts come from the locale manager,
        // so the locale is fixed before any build.
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        // With receiver as the context object, a signal emitted on the worker's thread is queued
        // to the test's thread. builds is then filled only while the test runs its event loop, and
        // needs no lock.
        QObject::connect(&thread, &GridListThread::processCompleted, &receiver,
                         [this](std::vector<MetaAttribute>* list, QSharedPointer<QVector<QVector<QVariant>>> rows,
                                QSharedPointer<QVector<int>> byTime, QSharedPointer<QVector<int>> byCamera,
                                QVector<QStringList> cameras, QSet<QString> objects, quint64 pass) {
                             // The shared vectors are copied out, so each Build stands alone.
                             builds.push_back({list, *rows, *byTime, *byCamera, cameras, objects, pass});
                         });
    }

    Rig rig;
    QObject receiver;
    // Declared after rig because it takes the rig's bridge; members are destroyed in reverse, so
    // the thread goes before the bridge does.
    GridListThread thread{rig.bridge.get()};
    std::vector<Build> builds;
};

TEST_F(GridListThreadTest, RowsCarryTheCellsAndTextsOfEachResult)
{
    // Device d2 is left unnamed, so the car's row must read "Deleted". Channels 1 and 11 share a
    // leading digit, which would expose a match on only part of the number.
    rig.NameChannels({{"d1", "1", "alpha"}, {"d1", "11", "Beta"}});
    std::vector<MetaAttribute> list;
    MetaAttribute person = Result("d1", 1, 5000);
    person.personGender = {"Male"};
    person.personClothingTopColor = {"Red", "White"};
    person.personClothingBottomColor = {"Blue"};
    person.personBag = {"No"};
    person.bookmarkId = "b1";
    // With no bag or clothing recorded, the text is expected to end after the separator: "Female,
    // ".
    MetaAttribute noBag = Result("d1", 11, 4000);
    noBag.personGender = {"Female"};
    MetaAttribute face = Result("d1", 1, 3000, AiClassType::Face);
    face.faceGender = {"Male"};
    face.faceAge = {"Adult"};
    // A value the builder has no text for leaves its place empty but keeps the separators, hence
    // "Male, Adult, , Mask".
    face.faceGlasses = {"Maybe"};
    face.faceMask = {"Wear"};
    MetaAttribute car = Result("d2", 1, 2000, AiClassType::Vehicle);
    car.vehicleType = {"Car"};
    // Three colours on one vehicle give an empty colour text, so the row ends in "Car
    // (Sedan/SUV/Van), ".
    car.vehicleColor = {"Red", "Blue", "White"};
    // Without a picture address the best-shot cell shows "X" instead of "O"; this is row 3 in the
    // loop below.
    car.imageUrl.clear();
    MetaAttribute plate = Result("d1", 1, 1000, AiClassType::Ocr);
    plate.ocrNumber = "AB123";
    list = {person, noBag, face, car, plate};

    const quint64 pass = thread.process(&list);
    ASSERT_TRUE(WaitFor([&] { return builds.size() == 1; }));
    const Build& b = builds[0];
    EXPECT_EQ(b.list, &list);
    EXPECT_EQ(b.pass, pass);
    ASSERT_EQ(b.rows.size(), 5);
    const char* const properties[] = {
        "Male, Red (Top), White (Top), Blue (Bottom), No bag",
        "Female, ",
        "Male, Adult, , Mask",
        "Car (Sedan/SUV/Van), ",
        "AB123",
    };
    const char* const channels[] = {"alpha", "Beta", "alpha", "Deleted", "alpha"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(b.rows[i].size(), 5) << i;
        EXPECT_EQ(b.rows[i][2].toString(), channels[i]) << i;
        EXPECT_EQ(b.rows[i][4].toString(), properties[i]) << i;
        EXPECT_EQ(b.rows[i][3].toString(), i == 3 ? "X" : "O") << i;
        EXPECT_EQ(b.rows[i][1].toString(),
                  Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(list[i].deviceTime)) << i;
    }
    EXPECT_EQ(b.rows[0][0].toString(), "b1");
    // The order vectors hold row indexes, not times. The list was already newest first, so the
    // time order is simply 0 to 4.
    EXPECT_EQ(b.byTime, QVector<int>({0, 1, 2, 3, 4}));
    // Descending by name, case ignored: Deleted, Beta, then the alphas.
    EXPECT_EQ(b.byCamera.mid(0, 2), QVector<int>({3, 1}));
    // The three alpha rows tie, so they are compared as a set and their order among themselves is
    // left open.
    EXPECT_EQ(QSet<int>(b.byCamera.begin() + 2, b.byCamera.end()), QSet<int>({0, 2, 4}));
    // Five results come from three cameras: d1 channel 1 three times, d1 channel 11 and d2 channel
    // 1 once each.
    ASSERT_EQ(b.cameras.size(), 3); // channel 1 and 11 are different cameras
    EXPECT_EQ(b.cameras[0], QStringList({"d1", "1", "Deleted", "Deleted"}));
    EXPECT_EQ(b.cameras[1][1], "11");
    EXPECT_EQ(b.objects.size(), 5);
}

TEST_F(GridListThreadTest, AnEmptyOrMissingListStillGivesOneEmptyBuild)
{
    std::vector<MetaAttribute> empty;
    thread.process(&empty);
    // The first build is awaited before the second call, since a later pass may replace one that
    // has not been built yet and leave a single signal.
    ASSERT_TRUE(WaitFor([&] { return builds.size() == 1; }));
    thread.process(nullptr);
    ASSERT_TRUE(WaitFor([&] { return builds.size() == 2; }));
    for (const Build& b : builds) {
        EXPECT_TRUE(b.rows.isEmpty() && b.byTime.isEmpty() && b.byCamera.isEmpty());
        EXPECT_TRUE(b.cameras.isEmpty() && b.objects.isEmpty());
    }
    EXPECT_EQ(builds[1].list, nullptr);
}

TEST_F(GridListThreadTest, BuildsReadACopySoTheOwnerMayChangeItsListAtOnce)
{
    std::vector<MetaAttribute> list;
    // Two thousand rows over channels 1 to 3, with times falling from 100000 to 98001, keep the
    // worker busy while the list is changed below.
    for (int i = 0; i < 2000; ++i)
        list.push_back(Result("d1", 1 + i % 3, 100000 - i));
    thread.process(&list);
    // What a bookmark event and a new search do to the owner's list while
    // the worker builds.
    list[0].bookmarkId = "late";
    list.clear();
    // Clearing alone keeps the storage, so this asks for it to be released too; a worker still
    // reading the owner's list would then be reading freed memory.
    list.shrink_to_fit();
    ASSERT_TRUE(WaitFor([&] { return builds.size() == 1; }));
    EXPECT_EQ(builds[0].list, &list);
    EXPECT_EQ(builds[0].rows.size(), 2000);
    // The bookmark was set after process() returned, so the build must still show the empty one
    // from its copy.
    EXPECT_EQ(builds[0].rows[0][0].toString(), "");
}

TEST_F(GridListThreadTest, EveryBuildNamesThePassOfTheListItWasBuiltFrom)
{
    // The lists have 500, 1000, 1500 and 2000 rows, so the row count alone tells which list a
    // build was made from.
    std::vector<std::vector<MetaAttribute>> lists(4);
    std::vector<quint64> passes;
    for (size_t n = 0; n < lists.size(); ++n) {
        for (size_t i = 0; i < 500 * (n + 1); ++i)
            lists[n].push_back(Result("d1", 1, 100000 - static_cast<int>(i)));
        passes.push_back(thread.process(&lists[n]));
    }
    EXPECT_EQ(passes, std::vector<quint64>({1, 2, 3, 4}));
    // Waits for the last pass rather than for four builds: passes may be skipped when a newer list
    // arrives, but the newest one must come through.
    ASSERT_TRUE(WaitFor([&] { return !builds.empty() && builds.back().pass == 4; }));
    EXPECT_LE(builds.size(), 4u);
    for (const Build& b : builds) {
        // Passes count from 1, so pass 3 belongs to lists[2] with 1500 rows. A pass of 0 would
        // wrap to a huge index and fail the next check.
        const size_t n = b.pass - 1;
        ASSERT_LT(n, lists.size());
        EXPECT_EQ(b.list, &lists[n]);
        EXPECT_EQ(b.rows.size(), static_cast<int>(lists[n].size())) << b.pass;
    }
}

} // namespace
