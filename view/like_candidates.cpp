#include "like_candidates.h"

#include <emmintrin.h>

#include <algorithm>

namespace quenby {

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The byte to compare with and the bit set before comparing: 0x20 lowers an ASCII capital, and
// no byte but the capital and the small letter gives the small letter with it.
struct ProbeByte {
    char value;
    char fold;
};

ProbeByte ProbeByteOf(char c, bool ignoreCase)
{
    if (ignoreCase && IsAsciiLetter(c))
        return {static_cast<char>(c | 0x20), 0x20};
    return {c, 0};
}

bool Equals(char byte, ProbeByte probe)
{
    return static_cast<char>(byte | probe.fold) == probe.value;
}

// Keeps the record of a flagged place that lies inside its field.
struct Gatherer {
    std::size_t recordLength, offset, length;
    std::uint32_t* candidates;
    std::size_t kept = 0;

    // The place at is flagged; returns the first place after the record when the record is
    // kept, else at + 1.
    std::size_t Flag(std::size_t at)
    {
        const std::size_t record = at / recordLength;
        const std::size_t within = at - record * recordLength;
        if (within < offset || within >= offset + length)
            return at + 1;
        candidates[kept++] = static_cast<std::uint32_t>(record);
        return (record + 1) * recordLength;
    }
};

} // namespace

std::size_t LikeCandidates(const char* block, std::size_t recordLength, std::size_t count, std::size_t offset,
                           std::size_t length, const LikePattern::Probe& probe, std::uint32_t* candidates)
{
    const std::size_t total = count * recordLength;
    const std::size_t distance = probe.distance;
    const ProbeByte first = ProbeByteOf(probe.first, probe.ignoreCase);
    const ProbeByte last = ProbeByteOf(probe.last, probe.ignoreCase);
    Gatherer gatherer{recordLength, offset, length, candidates};
    if (length == 0 || total == 0)
        return 0;

    const __m128i firstValue = _mm_set1_epi8(first.value), firstFold = _mm_set1_epi8(first.fold);
    const __m128i lastValue = _mm_set1_epi8(last.value), lastFold = _mm_set1_epi8(last.fold);
    std::size_t at = 0;
    std::size_t next = 0; // places before it belong to a record kept already
    for (; at + 16 + distance <= total; at += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
        const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at + distance));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(here, firstFold), firstValue),
                                           _mm_cmpeq_epi8(_mm_or_si128(there, lastFold), lastValue));
        // A byte with its top bit set is outside ASCII.
        unsigned flags = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(both, here)));
        if (next > at)
            flags &= next - at >= 16 ? 0u : ~((1u << (next - at)) - 1u);
        while (flags != 0) {
            const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(flags));
            next = gatherer.Flag(place);
            flags &= next - at >= 16 ? 0u : ~((1u << (next - at)) - 1u);
        }
    }
    for (at = std::max(at, next); at < total;) {
        const bool outsideAscii = static_cast<unsigned char>(block[at]) >= 0x80;
        const bool probed = at + distance < total && Equals(block[at], first) && Equals(block[at + distance], last);
        at = outsideAscii || probed ? gatherer.Flag(at) : at + 1;
    }
    return gatherer.kept;
}

} // namespace quenby
