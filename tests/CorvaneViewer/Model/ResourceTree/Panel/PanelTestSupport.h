#pragma once

// The resource panel in a window over the real core (the viewer's test rig
// with a recorder of two channels), found and driven by objectName.

#include <ResourceTreeRegistration.h>
#include <ViewerCoreRig.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace PanelTest {

// Saves the window's picture and tells whether it shows anything but one
// colour.
inline bool SaveShot(QQuickWindow& view, const QString& name)
{
    // The software renderer draws into the window's backing store, which
    // the offscreen platform hands out through the screen.
    QImage image = view.grabWindow();
    if (image.isNull() && view.screen())
        image = view.screen()->grabWindow(view.winId()).toImage();
    QDir().mkpath(QStringLiteral(RESOURCE_PANEL_SCREENSHOTS));
    image.save(QStringLiteral(RESOURCE_PANEL_SCREENSHOTS "/") + name + QStringLiteral(".png"));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size() > 3;
}

// Walks the visual item tree (delegates made by repeaters are not QObject
// children of the scene).
inline QQuickItem* FindItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name))
            return found;
    return nullptr;
}

inline QQuickItem* Row(QQuickWindow& view, const std::string& uuid)
{
    QQuickItem* row = FindItem(view.contentItem(), QString::fromStdString("resourceRow_" + uuid));
    return row && row->isVisible() ? row : nullptr;
}

class PanelFixture : public ::testing::Test
{
protected:
    static CorvaneTest::ViewerCoreRig::Options TwoChannels()
    {
        CorvaneTest::ViewerCoreRig::Options options;
        options.channels = 2;
        options.sessionKeys = 3; // a tile may reopen its stream
        return options;
    }

    void SetUp() override
    {
        registerResourceTreeTypes();
        ASSERT_TRUE(m_rig.start()) << m_rig.error() << m_rig.logs();
    }

    CorvaneTest::ViewerCoreRig m_rig{TwoChannels()};
};

} // namespace PanelTest
