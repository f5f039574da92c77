#pragma once

// Time texts and recording type names of the recording views: instants go to
// the device as ISO 8601 UTC texts without milliseconds ("...T..Z") and come
// back with optional milliseconds and zone; recorded periods name their type
// by a word that maps to one record-type bit.

#include <cstdint>
#include <string>
#include <string_view>

namespace Corvane::Device {

// "yyyy-MM-ddTHH:mm:ssZ" of an instant in ms since 1970 UTC, or with ".mmm"
// before the Z when withMilliseconds is set (otherwise truncated, also
// before 1970: the second that holds the instant).
std::string ToIsoUtcString(std::int64_t milliseconds, bool withMilliseconds = false);

// ms since 1970 of an ISO 8601 date and time ("2024-05-01T10:20:30",
// optional ".fff" fraction, optional "Z" or "+hh:mm"/"+hhmm"/"+hh" zone; a
// text without zone is local time). A text that does not read so, or names
// no existing date and time, reads 0.
std::int64_t FromIsoString(std::string_view text);

// Record type bit of a type name, exact match ("Manual" 1024); 0 for any
// other text.
int RecordingEventTypeFromString(std::string_view name);

// Proleptic Gregorian calendar in UTC.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day);
unsigned DaysInMonth(std::int64_t year, unsigned month);

} // namespace Corvane::Device
