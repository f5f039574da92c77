#pragma once

// The catalogue of core events (ids 10001-10045; 10036, 10037, 10043 and
// 10044 are unassigned).
#include "Events/CoreDeviceEvents.h"
#include "Events/CoreFullInfoEvent.h"
#include "Events/CoreGroupEvents.h"
#include "Events/CoreLayoutEvents.h"
#include "Events/CoreRuleEvents.h"
#include "Events/CoreServiceEvents.h"
#include "Events/CoreUserEvents.h"
#include "Events/CoreViewerEvents.h"
