#include "dataset.h"

namespace quenby {

bool TESRIDataSet::ReadShapes()
{
    return false; // placeholder until the main-file reader lands
}

} // namespace quenby
