#pragma once

// LdapConnectRequest, LdapConnectResponse and LdapUser are service request
// types, shared with the core's interface.

#include <Records/LdapSetting.h>
#include <Requests/ServiceAccountRequests.h>
#include <Responses/ServiceAccountResponses.h>
