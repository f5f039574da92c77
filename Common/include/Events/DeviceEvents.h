#pragma once

// The catalogue of device events (ids 1-13; 5 and 10 are unassigned).
#include "Events/AlarmOutputStatusEvent.h"
#include "Events/ChannelStatusEvent.h"
#include "Events/DeviceAddBookmarksEvent.h"
#include "Events/DeviceAlarmEvent.h"
#include "Events/DeviceLatestStatusEvent.h"
#include "Events/DeviceProfileInfoEvent.h"
#include "Events/DeviceRemoveBookmarksEvent.h"
#include "Events/DeviceStatusEvent.h"
#include "Events/DeviceUpdateBookmarksEvent.h"
#include "Events/MediaDisconnectedEvent.h"
#include "Events/Z4DeviceConnectionTypeChangeEvent.h"
