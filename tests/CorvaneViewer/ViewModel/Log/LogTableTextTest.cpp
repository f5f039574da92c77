#include <BackgroundThreadPriority.h>
#include <LogTableText.h>

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Corvane::Viewer;

// Rows are placed by their column's text, descending and without regard to
// case; rows whose texts fold alike keep their order, so an order built
// from rows newest first stays newest first within each text.
TEST(LogTableTextTest, DescendingOrderByFoldsCaseAndKeepsTheOrderOfEqualTexts)
{
    struct Case
    {
        const char* name;
        QVector<QString> texts;
        QVector<int> expected;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"one", {"a"}, {0}},
        {"descending", {"b", "c", "a"}, {1, 0, 2}},
        {"equal texts keep row order", {"cam", "door", "cam", "door", "cam"}, {1, 3, 0, 2, 4}},
        {"case folds alike", {"Cam", "cam", "CAM", "Bay"}, {0, 1, 2, 3}},
        {"case does not rank", {"b", "A", "C", "a"}, {2, 0, 1, 3}},
        {"empty texts last", {"", "x", ""}, {1, 0, 2}},
        {"non-ASCII", {QString::fromUtf8("\xC3\xA9t\xC3\xA9"), QString::fromUtf8("\xC3\x89T\xC3\x89"), "z"},
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        QVector<QVector<QVariant>> rows;
        for (const QString& text : c.texts)
            rows.append({QVariant(), text});
        const RowOrder order = DescendingOrderBy(rows, 1);
        ASSERT_TRUE(order) << c.name;
        EXPECT_EQ(*order, c.expected) << c.name;
    }
    // A column beyond a row's cells reads as empty text.
    const RowOrder shortRows = DescendingOrderBy({{QString("a")}, {QString("b"), QString("x")}}, 1);
    EXPECT_EQ(*shortRows, (QVector<int>{1, 0}));
}

// The workers' threads really run below the GUI thread: their nice value
// rises by the step, the caller's stays.
TEST(LogTableTextTest, LoweringAThreadsPriorityChangesThatThreadOnly)
{
    const auto niceOf = [] {
        errno = 0;
        return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    };
    const int before = niceOf();
    int inside = before;
    bool lowered = false;
    std::thread worker([&] {
        lowered = LowerCurrentThreadPriority();
        inside = niceOf();
    });
    worker.join();
    EXPECT_TRUE(lowered);
    EXPECT_EQ(inside, std::min(before + BackgroundNiceStep, 19));
    EXPECT_EQ(niceOf(), before);
}
