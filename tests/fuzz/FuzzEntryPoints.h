#pragma once

#include <cstddef>
#include <cstdint>

// One input through each decoder, shared by the libFuzzer targets and the corpus replay test. Decoding must never
// crash; a decoded message must encode, and its encoding must decode to the same form. Returns false when that
// does not hold.
bool fuzzServerMessage(const uint8_t* data, size_t size);
bool fuzzClientMessage(const uint8_t* data, size_t size);
// Also makes the value's preview.
bool fuzzPrefValue(const uint8_t* data, size_t size);
