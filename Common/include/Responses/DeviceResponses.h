#pragma once

// Every typed answer of the device operations.
#include <Responses/DeviceBookmarkResponses.h>
#include <Responses/DeviceConnectResponses.h>
#include <Responses/DeviceMaintenanceResponses.h>
#include <Responses/DevicePtzResponses.h>
#include <Responses/DeviceSearchResponses.h>
