#pragma once

#include "QCoreServiceReply.h"

#include <QObject>

// The sender of one request's answer. It lives in the thread of the object
// that asked; the answer is emitted from a core thread, and a queued
// connection to the requestor itself carries it into that thread, where it is
// handed to the asking object's callback, or dropped when that object is gone.
class QCoreServiceRequestor : public QObject
{
    Q_OBJECT

public:
    QCoreServiceRequestor();
    ~QCoreServiceRequestor() override;

signals:
    void Completed(QCoreServiceReplyPtr reply);
};
