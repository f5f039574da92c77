#include "CorvaneLoginErrorCode.h"

namespace CorvaneViewerDefine {

CorvaneLoginErrorCode::CorvaneLoginErrorCode(QObject* parent)
    : QObject(parent)
{
}

} // namespace CorvaneViewerDefine
