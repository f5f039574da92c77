#pragma once

#include "QCoreServiceReply.h"

#include <QObject>

// The sender of one request's answer. It lives in the thread that made the
// request; the answer is emitted from a core thread, and a queued connection
// with the asking object as context carries it to that object's thread (or
// drops it when that object is gone).
class QCoreServiceRequestor : public QObject
{
    Q_OBJECT

public:
    QCoreServiceRequestor();
    ~QCoreServiceRequestor() override;

signals:
    void Completed(QCoreServiceReplyPtr reply);
};
