/*
 * Gives each known difference its enumerator's spelling as a view of a string literal, which stays
 * valid for the whole run.
 */
#include "known_differences.h"

namespace quenby::differential {

std::string_view Name(KnownDifference difference)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when one is added to the enum without a case.
    switch (difference) {
    case KnownDifference::WholeFileRefused: return "WholeFileRefused";
    case KnownDifference::ZValuesNotNeeded: return "ZValuesNotNeeded";
    case KnownDifference::PartStartsKept: return "PartStartsKept";
    case KnownDifference::MultipatchPartsSkipped: return "MultipatchPartsSkipped";
    case KnownDifference::ShapelibCountLimits: return "ShapelibCountLimits";
    case KnownDifference::ShapelibShortIndexRead: return "ShapelibShortIndexRead";
    case KnownDifference::ExtendedPrecisionProduct: return "ExtendedPrecisionProduct";
    case KnownDifference::RecordLongerThan10000: return "RecordLongerThan10000";
    case KnownDifference::RecordLengthZero: return "RecordLengthZero";
    case KnownDifference::HeaderLengthBelow33: return "HeaderLengthBelow33";
    case KnownDifference::DescriptorsCutShort: return "DescriptorsCutShort";
    case KnownDifference::FieldsWiderThanRecord: return "FieldsWiderThanRecord";
    case KnownDifference::FirstRecordUndeclared: return "FirstRecordUndeclared";
    case KnownDifference::RecordCountTopBit: return "RecordCountTopBit";
    case KnownDifference::DecimalsOfOtherTypes: return "DecimalsOfOtherTypes";
    case KnownDifference::NameAfterZeroByte: return "NameAfterZeroByte";
    }
    // Reached only by a value that matches no case, such as one cast from an integer; without it,
    // control would run off the end of a function that must return a value.
    return "?";
}

} // namespace quenby::differential
