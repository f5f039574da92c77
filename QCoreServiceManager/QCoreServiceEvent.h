#pragma once

#include <Events/EventBase.h>

#include <QObject>
#include <QSharedPointer>

#include <memory>

// One core event on its way to the screens. Every receiver shares the same
// record and treats it as read-only; receivers switch on its type id and
// cast it to the concrete event.
class QCoreServiceEvent : public QObject
{
    Q_OBJECT

public:
    explicit QCoreServiceEvent(std::shared_ptr<Corvane::EventBase> event = {});
    ~QCoreServiceEvent() override;

    std::shared_ptr<Corvane::EventBase> eventData;
};

using QCoreServiceEventPtr = QSharedPointer<QCoreServiceEvent>;
