#pragma once

#include <QMetaType>

#include <memory>

namespace CorvaneViewerDefine {

// What a window-level view model asks of the window manager: a change of the
// main view in every window, or a logout. Every window relays it unchanged.
class ViewerRequest
{
public:
    enum Type {
        ShowPasswordChangeView = 0,
        ShowLoginView = 1,
        ShowMonitoringView = 2,
        Logout = 3,
    };

    explicit ViewerRequest(Type type);

    Type type() const { return m_type; }

private:
    Type m_type;
};

using ViewerRequestSharedPtr = std::shared_ptr<ViewerRequest>;

ViewerRequestSharedPtr MakeViewerRequest(ViewerRequest::Type type);

} // namespace CorvaneViewerDefine

Q_DECLARE_METATYPE(CorvaneViewerDefine::ViewerRequestSharedPtr)
