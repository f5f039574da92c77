#pragma once

// Requests and answers of the three log queries that the log screens send
// through the user session to the log manager. They are service request
// types, shared with the core's interface.

#include <Requests/ServiceLogRequests.h>
#include <Responses/ServiceLogResponses.h>
