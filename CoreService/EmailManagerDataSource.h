#pragma once

#include <Records/Device.h>
#include <Records/EventEmail.h>
#include <Records/User.h>

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Corvane::Core {

// What the event e-mail sender reads of the viewer's object cache: the
// e-mail settings, the users' addresses and the device and channel names.
// The Qt bridge, which owns that cache, implements it; reads may come from
// the core's command strand and from the e-mail worker at the same time.
class EmailManagerDataSource
{
public:
    virtual ~EmailManagerDataSource() = default;

    // Null while no e-mail settings exist.
    virtual std::shared_ptr<EventEmail> GetEventEmail() const = 0;
    // User id to user.
    virtual std::map<std::string, User> GetUsers() const = 0;
    // False when the cache does not hold the device.
    virtual bool FindDevice(const std::string& deviceID, Device& device) const = 0;

    // Local date and time of an event for the mail text.
    virtual QString FormatDateTime(std::int64_t utcMsec) const
    {
        return QDateTime::fromMSecsSinceEpoch(utcMsec).toLocalTime().toString(
            QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
};

} // namespace Corvane::Core
