/*
 * Takes over the shared result it is given, so that result lives at least as long as this object.
 */
#include "SignatureVerifier/SignatureVerifyEvent.h"

#include <utility>

namespace Corvane {

SignatureVerifyEvent::SignatureVerifyEvent(std::shared_ptr<Core::UpdateVerifyResultEvent> event, QObject* parent)
    : QObject(parent)
    , m_event(std::move(event))
{
}

SignatureVerifyEvent::~SignatureVerifyEvent() = default;

} // namespace Corvane
