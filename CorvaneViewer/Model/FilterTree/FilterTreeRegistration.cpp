/*
 * Makes the two filter tree models creatable from QML under version 1.0 of their modules; it has
 * to run before QML that imports either module is loaded.
 */
#include "FilterTreeRegistration.h"

#include "EventFilterTreeSourceModel.h"
#include "UserFilterTreeSourceModel.h"

#include <QtQml>

namespace Corvane::Viewer {

void RegisterFilterTreeTypes()
{
    qmlRegisterType<EventFilterTreeSourceModel>("Corvane.EventFilterTreeSourceModel", 1, 0,
                                                "EventFilterTreeSourceModel");
    qmlRegisterType<UserFilterTreeSourceModel>("Corvane.UserFilterTreeSourceModel", 1, 0,
                                               "UserFilterTreeSourceModel");
}

} // namespace Corvane::Viewer
