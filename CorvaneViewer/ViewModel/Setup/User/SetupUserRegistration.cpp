/*
 * Makes five user setup view models creatable from QML under Corvane.Setup 1.0.
 */
#include "SetupUserRegistration.h"

#include "AddUserGroupViewModel.h"
#include "AddUserViewModel.h"
#include "LdapUserViewModel.h"
#include "UserGroupViewModel.h"
#include "UserListViewModel.h"

#include <QtQml>

namespace Corvane::Viewer {

// Must run before QML importing the module is loaded. QML creates the objects itself, so each type
// needs a constructor callable without arguments.
void RegisterSetupUserTypes()
{
    qmlRegisterType<AddUserGroupViewModel>("Corvane.Setup", 1, 0, "AddUserGroupViewModel");
    qmlRegisterType<AddUserViewModel>("Corvane.Setup", 1, 0, "AddUserViewModel");
    qmlRegisterType<LdapUserViewModel>("Corvane.Setup", 1, 0, "LdapUserViewModel");
    qmlRegisterType<UserGroupViewModel>("Corvane.Setup", 1, 0, "UserGroupViewModel");
    qmlRegisterType<UserListViewModel>("Corvane.Setup", 1, 0, "UserListViewModel");
}

} // namespace Corvane::Viewer
