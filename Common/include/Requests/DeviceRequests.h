#pragma once

// Every request type of the device operations.
#include <Requests/DeviceBookmarkRequests.h>
#include <Requests/DeviceConnectRequests.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Requests/DeviceMediaRequests.h>
#include <Requests/DevicePtzRequests.h>
#include <Requests/DeviceSearchRequests.h>
