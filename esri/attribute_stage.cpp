#include "dataset.h"

namespace quenby {

bool TESRIDataSet::ReadAttributes() { return false; } // placeholder
void TESRIDataSet::ReadCodePageFile() {}
std::uint8_t TESRIDataSet::CharsetByLanguageDriver(std::uint8_t) { return 0; }
std::uint8_t TESRIDataSet::CharsetByCodePage(std::string_view) { return 0; }

} // namespace quenby
