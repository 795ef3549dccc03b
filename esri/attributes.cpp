#include "attributes.h"

namespace quenby {
TESRIAttributes::TESRIAttributes() = default;
TESRIAttributes::~TESRIAttributes() = default;
} // namespace quenby
