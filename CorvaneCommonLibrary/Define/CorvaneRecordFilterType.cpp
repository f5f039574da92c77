#include "CorvaneRecordFilterType.h"

namespace CorvaneViewerDefine {

CorvaneRecordFilterType::CorvaneRecordFilterType(QObject* parent)
    : QObject(parent)
{
}

} // namespace CorvaneViewerDefine
