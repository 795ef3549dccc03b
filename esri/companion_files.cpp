#include "dataset.h"

namespace quenby {
std::string FindCompanionFile(const std::string& path) { return path; } // placeholder
} // namespace quenby
