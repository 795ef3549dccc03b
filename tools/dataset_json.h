#pragma once

namespace quenby {

class JsonWriter;
class TESRIDataSet;

// Writes the data set as one JSON object: its path, list counts, shown list, character set,
// encoding, attribute columns with their values, and the shown list's records in map units.
// With summary, the values and the records are left out.
void WriteDataSetJson(JsonWriter& out, const TESRIDataSet& dataSet, bool summary);

} // namespace quenby
