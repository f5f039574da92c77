#pragma once

// Every response type of the core's own operations.
#include <Responses/ServiceAccountResponses.h>
#include <Responses/ServiceDeviceResponses.h>
#include <Responses/ServiceEventResponses.h>
#include <Responses/ServiceLogResponses.h>
#include <Responses/ServiceMaintenanceResponses.h>
