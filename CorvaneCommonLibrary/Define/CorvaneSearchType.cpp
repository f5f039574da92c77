#include "CorvaneSearchType.h"

namespace CorvaneViewerDefine {

CorvaneSearchType::CorvaneSearchType(QObject* parent)
    : QObject(parent)
{
}

} // namespace CorvaneViewerDefine
