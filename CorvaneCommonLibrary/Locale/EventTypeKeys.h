#pragma once

#include <vector>

namespace Corvane {

// The catalogue keys under which event types, system events, bookmark
// categories and log types are shown: the names devices and the core write
// into events and logs (after LanguageManager::convertEventTypeToTranslateKey),
// and the groups the event-type trees put them in. The screens look each up
// in the "CorvaneLinguist" catalogue by the name they hold; listing them here
// keeps them in the catalogues, each with its English words.
class EventTypeKeys
{
public:
    static const std::vector<const char*>& all();
};

} // namespace Corvane
