#include "CorvaneSmartSearchType.h"

namespace CorvaneViewerDefine {

CorvaneSmartSearchType::CorvaneSmartSearchType(QObject* parent)
    : QObject(parent)
{
}

} // namespace CorvaneViewerDefine
