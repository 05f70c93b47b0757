// Base64 as transcripts take it: the standard alphabet, padding required,
// only the canonical form.
#pragma once

#include <cstddef>

namespace tools::transcript {

// Replaces the `*size` bytes at `p`, standard base64 with its padding in
// its canonical form (the bits the padding leaves over are zero), by the
// bytes they stand for, and sets `*size` to their number; false (and the
// bytes unspecified) when they are not that. Each group of four digits is
// read before its three bytes are written over it. Safe from any thread.
bool DecodeBase64InPlace(char* p, std::size_t* size);

}  // namespace tools::transcript
