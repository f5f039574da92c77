#include "ViewerRequest.h"

namespace CorvaneViewerDefine {

ViewerRequest::ViewerRequest(Type type)
    : m_type(type)
{
}

ViewerRequestSharedPtr MakeViewerRequest(ViewerRequest::Type type)
{
    return std::make_shared<ViewerRequest>(type);
}

} // namespace CorvaneViewerDefine
