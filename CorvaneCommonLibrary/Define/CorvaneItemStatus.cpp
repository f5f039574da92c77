#include "CorvaneItemStatus.h"

namespace CorvaneViewerDefine {

CorvaneItemStatus::CorvaneItemStatus(QObject* parent)
    : QObject(parent)
{
}

} // namespace CorvaneViewerDefine
