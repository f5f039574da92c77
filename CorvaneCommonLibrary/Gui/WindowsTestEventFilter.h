#pragma once

#include <QAbstractNativeEventFilter>

namespace Corvane {

// Swallows the accessibility query WM_GETOBJECT (0x003D) that Windows sends
// to every window; other native messages pass. On other platforms no native
// message has that shape, so everything passes. No state.
class WindowsTestEventFilter : public QAbstractNativeEventFilter
{
public:
    static constexpr unsigned int WmGetObject = 0x003D;

    // The leading fields of a Windows message as the platform hands it over.
    struct WindowsMessage
    {
        void* window;
        unsigned int message;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
};

} // namespace Corvane
