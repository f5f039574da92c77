#include "QCoreServiceReply.h"

#include "QCoreServiceRequestor.h"

QCoreServiceReply::QCoreServiceReply() = default;

// Defined here, where the requestor is a complete type.
QCoreServiceReply::~QCoreServiceReply() = default;

Corvane::ErrorCode QCoreServiceReply::errorCode() const
{
    return response ? response->errorCode : Corvane::ErrorCode::NoResponse;
}
