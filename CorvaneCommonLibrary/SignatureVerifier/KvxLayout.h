#pragma once

// Byte layout of the .kvx export container shared by its writer, its reader
// and the signature verifier. Big-endian, absolute offsets. A finished file
// holds: index, info (1), password block (6, optional), signature block (7,
// optional), frames (2), key-frame index (4) and recorded ranges (5).

#include <cstdint>

namespace Corvane::Kvx {

// Offset index at 0: int32 count (0..16) then 16 entries {int32 id, int64
// start, int64 end}.
inline constexpr int64_t IndexSize = 324;
inline constexpr int32_t MaxIndexEntries = 16;
inline constexpr int64_t IndexEntrySize = 20;

inline constexpr int32_t SectionInfo = 1;
inline constexpr int32_t SectionFrames = 2;
inline constexpr int32_t SectionKeyFrames = 4;
inline constexpr int32_t SectionRanges = 5;
inline constexpr int32_t SectionPassword = 6;
inline constexpr int32_t SectionSignature = 7;

inline constexpr int64_t InfoSize = 584;
// Signature block: int32 S, 256 placeholder bytes, int32 D, D bytes of DER.
inline constexpr int32_t SignatureSize = 256;
// Ciphertext of the verification text: 32 bytes plus one block of padding.
inline constexpr int32_t PasswordBlockSize = 48;
inline constexpr int64_t VideoRecordHeader = 34;
inline constexpr int64_t AudioRecordHeader = 38;
inline constexpr int64_t TableEntrySize = 16;
// A password is used up to this many bytes.
inline constexpr int MaxPasswordBytes = 32;

// The text the password block encrypts; a reader accepts a password when
// the block decrypts to exactly this. Written by every export: never change.
inline constexpr char VerificationText[] = "CorvaneExportPasswordCheck.v1-ok";
static_assert(sizeof(VerificationText) == 33, "the verification text is 32 bytes");

} // namespace Corvane::Kvx
