// The name a tile shows, and when.

#include "GridTileCaption.h"
#include "MediaLayoutItemViewModel.h"

#include <gtest/gtest.h>

namespace {
using namespace Corvane::Media;
using Item = MediaLayoutItemViewModel;

// The type picks which argument becomes the name: a media name for cameras and zoom targets, the
// page name for web pages, the URL's file name for images. A local file falls back to its URL when
// the media name is empty, and NullItem stays unnamed even with every argument filled.
TEST(GridTileCaption, EachKindOfTileIsNamedAfterItsMedia)
{
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/media/clips/front door.mkv"));
    // %20 and %23 must come out decoded as a space and '#'; a bare '#' here would start the URL's
    // fragment and cut the name short.
    const QUrl image = QUrl(QStringLiteral("file:///media/maps/floor%20plan%231.png"));
    struct Case
    {
        int type;
        QString mediaName;
        QString webPageName;
        QUrl resource;
        QString expected;
    } const cases[] = {
        {Item::Camera, "Lobby 1", "", QUrl(), "Lobby 1"},
        {Item::Camera, "", "", QUrl(), ""}, // the channel is not known yet
        {Item::LocalResource, "front door.mkv", "", file, "front door.mkv"},
        {Item::LocalResource, "", "", file, "front door.mkv"},
        {Item::ZoomTarget, "Lobby 1", "", QUrl(), "Lobby 1"},
        {Item::Webpage, "", "Intranet", QUrl(), "Intranet"},
        {Item::Image, "", "", image, "floor plan#1.png"},
        {Item::NullItem, "x", "y", file, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridTileCaption::itemName(c.type, c.mediaName, c.webPageName, c.resource), c.expected) << c.type;
}

TEST(GridTileCaption, TheNameShowsWithTheControlsOrAlwaysButNotWhileDragged)
{
    struct Case
    {
        bool controls, always, dragged;
        // Each undersized row shrinks one side only, 59 wide or 29 high, so either limit alone
        // must hide a name that its flags would show.
        double width, height;
        bool visible;
    } const cases[] = {
        {false, false, false, 320, 180, false}, {true, false, false, 320, 180, true},
        {false, true, false, 320, 180, true},   {true, true, true, 320, 180, false},
        {true, false, false, 59, 180, false},   {false, true, false, 320, 29, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridTileCaption::nameVisible(c.controls, c.always, c.dragged, c.width, c.height), c.visible)
            << c.controls << c.always << c.dragged << " " << c.width << "x" << c.height;
}

} // namespace
