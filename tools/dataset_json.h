#pragma once

namespace quenby {

class JsonWriter;
class Document;

// Writes the document as one JSON object: its path, list counts, shown list, character set,
// encoding, the coordinate system of its .prj file (null without one), attribute columns with
// their values, and the shown list's records in map units.
// With summary, the values and the records are left out; with coordinateFactor, the factor
// 10^k its coordinates became map units with follows the coordinate system.
void WriteDataSetJson(JsonWriter& out, const Document& document, bool summary, bool coordinateFactor = false);

} // namespace quenby
