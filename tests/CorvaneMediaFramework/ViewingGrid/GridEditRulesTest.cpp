// Who may edit, the limits and where opened entries start.

#include "GridEditRules.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <utility>

namespace {
using namespace Corvane::Media;
using E = GridEditRules::Entry;

QVector<QPoint> Starts(const GridEditRules::Plan& plan)
{
    QVector<QPoint> out;
    for (const auto& p : plan.created)
        out << (p.hasStart ? p.start : QPoint(-1, -1));
    return out;
}

TEST(GridEditRules, SharedBeforeLockedAndNamesOfBlanksRefused)
{
    EXPECT_TRUE(GridEditRules::isShared("other", "me"));
    EXPECT_FALSE(GridEditRules::isShared("", "me"));
    EXPECT_FALSE(GridEditRules::isShared("me", "me"));
    EXPECT_EQ(GridEditRules::editRefusal(true, true), QStringLiteral("Shared layout can not be edited."));
    EXPECT_EQ(GridEditRules::editRefusal(false, true), QStringLiteral("Layout is locked."));
    EXPECT_TRUE(GridEditRules::editRefusal(false, false).isEmpty());
    EXPECT_FALSE(GridEditRules::acceptableLayoutName(QStringLiteral(" \t ")));
    EXPECT_TRUE(GridEditRules::acceptableLayoutName(QStringLiteral(" A ")));
    EXPECT_EQ(GridEditRules::emptyNameMessage(), QStringLiteral("Enter the name."));

    const QString unstorable =
        QStringLiteral("A name cannot hold a null character or begin with a byte order mark (U+FEFF).");
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("Lobby"), QString()},
        {QStringLiteral("  "), QStringLiteral("Enter the name.")},
        {QString::fromUtf16(u"nul\0inside", 10), unstorable},
        {QString(QChar(0xfeff)) + QStringLiteral("Lobby"), unstorable},
        {QStringLiteral("Lob") + QChar(0xfeff) + QStringLiteral("by"), QString()},
    };
    for (const auto& [name, problem] : names)
        EXPECT_EQ(GridEditRules::nameProblem(name), problem) << name.toStdString();
}

TEST(GridEditRules, EmptyGridGetsASquareBlockFromTheDropCell)
{
    const QVector<E> threeCamerasAndAPage{{0}, {0}, {0}, {1}};
    const auto dropped = GridEditRules::planOpen(threeCamerasAndAPage, 0, 0, 64, 8, true, true, QPoint(2, 1));
    EXPECT_EQ(Starts(dropped), (QVector<QPoint>{{2, 1}, {3, 1}, {2, 2}, {3, 2}}));

    const QVector<E> fiveCameras(5, E{0});
    const auto opened = GridEditRules::planOpen(fiveCameras, 0, 0, 64, 8, true, false, QPoint());
    EXPECT_EQ(Starts(opened), (QVector<QPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}));

    // On a grid that holds items: the drop cell for all, or the free search.
    EXPECT_EQ(Starts(GridEditRules::planOpen(fiveCameras, 1, 0, 64, 8, false, true, QPoint(4, 4))),
              QVector<QPoint>(5, QPoint(4, 4)));
    EXPECT_EQ(Starts(GridEditRules::planOpen(fiveCameras, 1, 0, 64, 8, false, false, QPoint())),
              QVector<QPoint>(5, QPoint(-1, -1)));
}

TEST(GridEditRules, LimitsSkipEntriesAndNameTheFirstLimitHit)
{
    const auto plan = GridEditRules::planOpen(QVector<E>(3, E{0}), 63, 0, 64, 8, false, false, QPoint());
    EXPECT_EQ(plan.created.size(), 1);
    EXPECT_TRUE(plan.videoLimitHit);
    EXPECT_EQ(GridEditRules::limitMessage(plan.videoLimitHit, plan.webLimitHit),
              QStringLiteral("A maximum of 64 videos can be added on a layout."));

    const auto pages = GridEditRules::planOpen({{1}, {0}, {1}}, 0, 7, 64, 8, false, false, QPoint());
    EXPECT_EQ(pages.created.size(), 2);
    EXPECT_EQ(GridEditRules::limitMessage(pages.videoLimitHit, pages.webLimitHit),
              QStringLiteral("A maximum of 8 webpages can be added on a layout."));

    // Images are never limited; video files are; layouts are not opened here.
    const auto images = GridEditRules::planOpen(QVector<E>(70, E{2, false}), 64, 8, 64, 8, true, false, QPoint());
    EXPECT_EQ(images.created.size(), 70);
    EXPECT_FALSE(images.videoLimitHit);
    const auto files = GridEditRules::planOpen({{2, true}, {3}, {4}}, 64, 0, 64, 8, false, false, QPoint());
    EXPECT_TRUE(files.created.isEmpty());
    EXPECT_TRUE(files.videoLimitHit);
}

TEST(GridEditRules, OnlyMasksOfTheMaskingGridAreGuarded)
{
    struct Case
    {
        bool maskingMode, dontAskAgain;
        int masks;
        bool asks;
    };
    const Case cases[] = {{true, false, 1, true},  {true, false, 0, false}, {true, true, 3, false},
                          {false, false, 2, false}, {true, false, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(GridEditRules::asksBeforeDroppingMasks(c.maskingMode, c.dontAskAgain, c.masks), c.asks)
            << c.maskingMode << c.dontAskAgain << c.masks;
}

} // namespace
