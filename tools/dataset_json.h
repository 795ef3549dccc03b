#pragma once

namespace quenby {

class JsonWriter;
class Document;

// Writes the document as one JSON object: its path, list counts, shown list, character set,
// encoding, attribute columns with their values, and the shown list's records in map units.
// With summary, the values and the records are left out.
void WriteDataSetJson(JsonWriter& out, const Document& document, bool summary);

} // namespace quenby
