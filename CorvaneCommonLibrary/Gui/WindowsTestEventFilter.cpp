/*
 * Returns true, which stops further handling, just for a Windows message numbered WmGetObject; the
 * event type is checked before the cast because it vouches for the layout.
 */
#include "WindowsTestEventFilter.h"

#include <QByteArray>

namespace Corvane {

bool WindowsTestEventFilter::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Q_UNUSED(result)
    if (!message)
        return false;
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
        return false;
    return static_cast<const WindowsMessage*>(message)->message == WmGetObject;
}

} // namespace Corvane
