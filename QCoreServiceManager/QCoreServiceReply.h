#pragma once

#include <ResponseBase.h>

#include <QObject>
#include <QSharedPointer>

#include <memory>

class QCoreServiceRequestor;

// One answer of the core to one request, carried from the core thread that
// answered into the thread of the object that asked. It keeps the requestor
// alive for as long as it lives, so the queued call that delivers it always
// finds its sender.
class QCoreServiceReply : public QObject
{
    Q_OBJECT

public:
    QCoreServiceReply();
    ~QCoreServiceReply() override;

    // The response as the operation's own type (its error code comes first);
    // null when the core answered with another type or with nothing.
    template <class Response>
    std::shared_ptr<Response> As() const
    {
        return std::dynamic_pointer_cast<Response>(response);
    }
    // The response's error code; NoResponse when the core answered nothing.
    Corvane::ErrorCode errorCode() const;
    bool isSuccess() const { return errorCode() == Corvane::ErrorCode::Success; }

    std::shared_ptr<Corvane::ResponseBase> response;
    QSharedPointer<QCoreServiceRequestor> requestor;
};

using QCoreServiceReplyPtr = QSharedPointer<QCoreServiceReply>;
