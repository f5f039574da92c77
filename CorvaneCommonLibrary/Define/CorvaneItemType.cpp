#include "CorvaneItemType.h"

namespace CorvaneViewerDefine {

CorvaneItemType::CorvaneItemType(QObject* parent)
    : QObject(parent)
{
}

} // namespace CorvaneViewerDefine
