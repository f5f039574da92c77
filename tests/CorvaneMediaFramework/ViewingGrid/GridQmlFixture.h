#pragma once

// The real viewing grid in a window, driven by objectName, with a core link
// that records what the grid's models send and knows a login user.

#include "CoreLink/IMediaCoreLink.h"
#include "MediaLayoutViewModel.h"

#include <QObject>
#include <QPoint>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace GridTest {

class RecordingCoreLink : public Corvane::Media::IMediaCoreLink
{
public:
    QMetaObject::Connection SubscribeEvents(QObject*, EventHandler) override { return {}; }
    bool FindDevice(const std::string&, Corvane::Core::Device&) const override { return false; }
    bool FindChannel(const std::string&, const std::string&, Corvane::Core::DeviceChannel&) const override
    {
        return false;
    }
    bool FindChannelStatus(const std::string&, const std::string&, Corvane::Core::ChannelStatus&) const override
    {
        return false;
    }
    UserPermission GetUserPermission() const override { return {}; }
    void AddMediaResponseTime(int) override {}
    QPointer<Corvane::QLocalSettings> Settings() const override { return {}; }
    std::string GetLoginId() const override { return "operator"; }
    bool FindLayout(const std::string& layoutId, Corvane::Core::Layout& out) const override
    {
        if (!knownLayouts.count(layoutId))
            return false;
        out.layoutID = layoutId;
        return true;
    }

    void AllResourcesInGroup(const std::string& groupId, std::set<std::string>& channels,
                             std::set<std::string>& webpages) const override
    {
        if (auto found = groups.find(groupId); found != groups.end()) {
            channels.insert(found->second.begin(), found->second.end());
        }
        (void)webpages;
    }

    std::set<std::string> knownLayouts; // layouts the "cache" holds
    std::map<std::string, std::set<std::string>> groups; // group id -> channel keys

    std::vector<std::shared_ptr<Corvane::RequestBase>> requests;

protected:
    void SendRequest(QObject*, const std::shared_ptr<Corvane::RequestBase>& request, CoreCall, Reply) override
    {
        requests.push_back(request);
    }
};

class GridQml : public ::testing::Test
{
public:
    // Closes the window and lets the engine go (TearDown does it too).
    void closeWindow();

protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the grid into a window of the given size; extraQml goes into
    // the window beside the grid (id: grid).
    void load(int width = 1280, int height = 720, const QString& extraQml = QString());

    QQuickItem* item(const char* objectName) const;
    // Searches the visual tree (Repeater delegates are not QObject children).
    static QQuickItem* findItem(QQuickItem* root, const char* objectName);
    // Calls a function of the grid's QML with the given arguments.
    template <typename... Args>
    QVariant call(const char* function, const Args&... args) const
    {
        return callWith(function, std::vector<QVariant>{QVariant::fromValue(args)...});
    }
    QVariant callWith(const char* function, const std::vector<QVariant>& args) const;
    Corvane::Media::MediaLayoutViewModel* layout() const;
    QList<QQuickItem*> tiles() const;
    QRect cellsOf(QQuickItem* tile) const;
    // The centre of a cell in window pixels.
    QPoint cellCentre(int column, int row) const;
    // Fixed view: the origin at (0, 0), one grid unit a pixel, no automatic fit.
    void fixView(double scale = 1.0) const;
    QString lastMessage() const;
    template <typename T>
    T* child(QObject* parent, const char* objectName) const
    {
        return parent->findChild<T*>(QString::fromLatin1(objectName));
    }

    std::shared_ptr<RecordingCoreLink> link;
    // Context properties the next load() publishes before the grid is made.
    std::vector<std::pair<QString, QObject*>> contextObjects;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* grid = nullptr;
};

} // namespace GridTest
