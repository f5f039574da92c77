#pragma once

// Byte layout of the legacy backup file (.qel) as its reader needs it:
// the two 5-byte packings of 32-bit numbers, the codec and resolution codes
// of record headers, and the text its password block encrypts.
//
// A file ends with two packed offsets: the timeline table at S - 10 and the
// end of the media records (the key-frame table) at S - 5. Tables are a
// packed byte length and 11-byte entries; the information block runs from
// the end of the timeline table to S - 10.

#include <QSize>

#include <cstdint>

namespace Corvane::Media::Qel {

inline constexpr int64_t TailSize = 10;
inline constexpr int64_t PackedSize = 5;
inline constexpr int64_t TableEntrySize = 11;
inline constexpr int64_t TextsSize = 256 + 256 + 20 + 20;
inline constexpr int64_t DewarpingSize = 196;
inline constexpr int64_t MetadataSize = 261;
inline constexpr int64_t ReservedSize = 8;
inline constexpr int64_t MaskEntrySize = 18;
inline constexpr int64_t MaskRectEntrySize = 24;
inline constexpr int MaxPasswordBytes = 32;

// Header lengths: no information block, texts only, texts and encryption.
inline constexpr int HeaderWithoutInfo = 60;
inline constexpr int HeaderTextsOnly = 48;
inline constexpr int HeaderWithEncryption = 53;

inline constexpr uint8_t VideoStartCode = 0xE0;
inline constexpr uint8_t AudioStartCode = 0xC0;
inline constexpr uint8_t MaskFrameType = 0xA1;

// What the password block decrypts to with the right password. Shared with
// the test file generator: never change.
inline constexpr char VerificationText[] = "the legacy backup password ok";
static_assert(sizeof(VerificationText) == 30, "the verification text is 29 bytes");

// The tail values, table lengths, second halves of table entries and record times.
int32_t unpackA(const uint8_t* b);
// The first halves of table entries.
int32_t unpackB(const uint8_t* c);
// VideoCodecType / AudioCodecType of a header's codec code (low 4 bits used).
int videoCodec(int code);
int audioCodec(int code);
// Picture size of a 60-byte header's resolution code.
QSize resolution(int code);
// Sample rate (Hz) of an AAC sampling-frequency index.
int aacSampleRate(int64_t index);

} // namespace Corvane::Media::Qel
