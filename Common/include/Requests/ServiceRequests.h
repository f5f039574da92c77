#pragma once

// Every request type of the core's own operations.
#include <Requests/ServiceAccountRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Requests/ServiceEventRequests.h>
#include <Requests/ServiceLayoutRequests.h>
#include <Requests/ServiceLogRequests.h>
#include <Requests/ServiceMaintenanceRequests.h>
