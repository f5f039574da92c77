/*
 * Supplies the requestor's constructor and destructor, both defaulted.
 */
#include "QCoreServiceRequestor.h"

QCoreServiceRequestor::QCoreServiceRequestor() = default;

QCoreServiceRequestor::~QCoreServiceRequestor() = default;
