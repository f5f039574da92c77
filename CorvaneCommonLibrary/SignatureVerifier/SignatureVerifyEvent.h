/*
 * Wraps the result of a check in a QObject held by a shared pointer, so signal receivers share one
 * event instead of copying it.
 */
#pragma once

// Carries one finished signature check across threads.

#include "Events/CoreViewerEvents.h"

#include <QMetaType>
#include <QObject>
#include <QSharedPointer>

#include <memory>

namespace Corvane {

class SignatureVerifyEvent : public QObject
{
    Q_OBJECT
public:
    explicit SignatureVerifyEvent(std::shared_ptr<Core::UpdateVerifyResultEvent> event, QObject* parent = nullptr);
    ~SignatureVerifyEvent() override;

    const std::shared_ptr<Core::UpdateVerifyResultEvent>& event() const { return m_event; }

private:
    std::shared_ptr<Core::UpdateVerifyResultEvent> m_event;
};

using SignatureVerifyEventPtr = QSharedPointer<SignatureVerifyEvent>;

} // namespace Corvane

// Has to stand outside the namespace; it makes the pointer type known to Qt's meta-type system.
Q_DECLARE_METATYPE(Corvane::SignatureVerifyEventPtr)
