#pragma once

#include <set>
#include <string>
#include <string_view>

namespace quenby::differential {

// The intended differences between Quenby's readers and shapelib's, the only ones the
// differential checks let pass (README, "Fuzzing", lists them with their reasons).
enum class KnownDifference {
    // Main files.
    WholeFileRefused,        // a damaged record makes Quenby refuse the file; shapelib refuses that record only
    ZValuesNotNeeded,        // Quenby reads the X and Y of a Z record or multipatch without its Z values;
                             // shapelib refuses it
    PartStartsKept,          // Quenby keeps part starts as the file gives them; shapelib refuses a record whose
                             // starts are negative, out of order or outside its points
    MultipatchPartsSkipped,  // Quenby leaves out the parts of a multipatch whose starts are negative, out of
                             // order or past its points and reads the rest; shapelib refuses the record
    ShapelibCountLimits,     // shapelib refuses more than 10 million parts or 50 million points in a record
    ShapelibShortIndexRead,  // shapelib reads a record 8 bytes short of its index length when its own header
                             // says so (and then reads past what it read); Quenby refuses the record
    ExtendedPrecisionProduct, // the product x * 10^6 is formed with a 64-bit significand before rounding
    // Tables.
    RecordLongerThan10000,   // Quenby refuses records above 10000 bytes; shapelib reads them
    RecordLengthZero,        // shapelib refuses a record length of 0; Quenby delivers empty records
    HeaderLengthBelow33,     // shapelib refuses a header length below 33 (no room for a descriptor)
    DescriptorsCutShort,     // shapelib refuses a header whose descriptor area the file does not hold
    FieldsWiderThanRecord,   // shapelib refuses fields whose lengths add up to more than the record
    FirstRecordUndeclared,   // Quenby delivers the first record even when the header declares none
    RecordCountTopBit,       // shapelib drops the top bit of the declared record count
    DecimalsOfOtherTypes,    // shapelib reports 0 decimals for fields other than N and F
    NameAfterZeroByte,       // Quenby keeps a field name's bytes up to its last non-zero byte, shapelib up to
                             // its first zero byte; shapelib also drops trailing spaces
};

std::string_view Name(KnownDifference difference);

// What one input's comparison found.
struct Comparison {
    std::string finding;             // empty when the readers agree but for known differences
    std::set<KnownDifference> known; // the known differences met
    long compared = 0;               // records (main files) or values (tables) compared
    bool skipped = false;            // an input that sits on a known difference too deep to compare
};

} // namespace quenby::differential
