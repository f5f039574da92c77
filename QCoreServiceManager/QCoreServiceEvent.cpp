#include "QCoreServiceEvent.h"

#include <utility>

QCoreServiceEvent::QCoreServiceEvent(std::shared_ptr<Corvane::EventBase> event)
    : eventData(std::move(event))
{
}

QCoreServiceEvent::~QCoreServiceEvent() = default;
