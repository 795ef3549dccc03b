#pragma once

#include <span>
#include <string>

namespace quenby {

// Writes bytes to path through a temporary file in the same folder that is renamed over path
// once it is complete: path names either what it named before or the whole new file, and a
// failure leaves no temporary file behind. Throws std::runtime_error naming path and the
// system's reason.
void WriteFileAtomically(const std::string& path, std::span<const char> bytes);

} // namespace quenby
