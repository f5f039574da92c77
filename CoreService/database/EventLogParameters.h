#pragma once

// The PARAMETERS column that T_EVENT_LOG and T_SYSTEM_LOG share: one JSON
// object {"sourceParameters": [{"name":..,"value":..}...], "dataParameters": [...]},
// each list in ascending name order, pretty-printed.

#include <map>
#include <string>

namespace Corvane::Core::EventLogParameters {

using ParameterMap = std::map<std::string, std::string>;

std::string Write(const ParameterMap& sourceParameters, const ParameterMap& dataParameters);

// Fills the two maps from `json`. A text that is no JSON, or not shaped as
// above, stops the read at the first fault: entries read before it stay,
// the rest are left out. Never throws.
void Read(const std::string& json, ParameterMap& sourceParameters, ParameterMap& dataParameters);
// The same for a zero-terminated text.
void Read(const char* json, ParameterMap& sourceParameters, ParameterMap& dataParameters);

// The two ways Read takes. ReadWritten reads only the shape Write gives (any
// white space, texts without escapes) in one pass without building a
// document, and leaves the maps untouched and returns false for anything
// else; ReadAny reads any text as Read describes. Where ReadWritten reads a
// text, ReadAny reads the same entries from it.
bool ReadWritten(const char* json, ParameterMap& sourceParameters, ParameterMap& dataParameters);
void ReadAny(const char* json, ParameterMap& sourceParameters, ParameterMap& dataParameters);

} // namespace Corvane::Core::EventLogParameters
