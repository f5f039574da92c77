// What the grid's QML asks its helper about drags.

#include "DragItemListModel.h"
#include "ViewingGridHelper.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {
using namespace Corvane::Media;

TEST(ViewingGridHelper, TakesTreeDropListsAndFileUrlsOnly)
{
    ViewingGridHelper helper;
    DragItemListModel treeList;
    QObject stranger;
    const QVariant file = QUrl::fromLocalFile(QStringLiteral("/tmp/map.png"));
    const QVariant web = QUrl(QStringLiteral("https://example.org/a.png"));
    struct Case
    {
        QObject* source;
        QVariantList urls;
        bool accepted;
    } const cases[] = {
        {&treeList, {}, true},
        {nullptr, {file}, true},
        {&stranger, {web, file}, true},
        {nullptr, {}, false},
        {&stranger, {}, false},
        {nullptr, {web}, false},
        {nullptr, {QVariant(QStringLiteral("not a url"))}, false},
    };
    int row = 0;
    for (const Case& c : cases)
        EXPECT_EQ(helper.acceptsDrag(c.source, c.urls), c.accepted) << "row " << row++;
}

} // namespace
