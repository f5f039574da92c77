/*
 * Makes the view models of the event setup available to QML, each under its C++ class name.
 */
#include "SetupEventRegistration.h"

#include "AddEventRuleViewModel.h"
#include "EventEmailViewModel.h"
#include "EventNotificationsViewModel.h"
#include "EventRulesViewModel.h"
#include "EventScheduleViewModel.h"

#include <QtQml>

namespace Corvane::Viewer {

void RegisterSetupEventTypes()
{
    qmlRegisterType<AddEventRuleViewModel>("Corvane.Setup", 1, 0, "AddEventRuleViewModel");
    qmlRegisterType<EventEmailViewModel>("Corvane.Setup", 1, 0, "EventEmailViewModel");
    qmlRegisterType<EventNotificationsViewModel>("Corvane.Setup", 1, 0, "EventNotificationsViewModel");
    qmlRegisterType<EventRulesViewModel>("Corvane.Setup", 1, 0, "EventRulesViewModel");
    // QML creates the object without arguments, so it is built by the constructor that falls back
    // to QCoreServiceManager::Instance().
    qmlRegisterType<EventScheduleViewModel>("Corvane.Setup", 1, 0, "EventScheduleViewModel");
}

} // namespace Corvane::Viewer
