#pragma once

#include <QStringList>

// What the event road of the bridge reads of the viewer's local settings.
// The settings file's owner implements it; the bridge reads it anew for
// every event, on the core thread that delivers the event, so an
// implementation must be safe to read from any thread.
class CoreEventSettings
{
public:
    virtual ~CoreEventSettings() = default;

    // Event/EventNotificationShowAll and Event/SystemNotificationShowAll.
    virtual bool EventNotificationShowAll() const = 0;
    virtual bool SystemNotificationShowAll() const = 0;
    // Event/EventNotifications: the notification categories (or plain event
    // types) whose panel notifications the user switched off.
    virtual QStringList EventNotifications() const = 0;
    // Main/EnableBookmark: whether device bookmarks are fetched at all.
    virtual bool EnableBookmark() const = 0;
};
