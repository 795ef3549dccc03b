#include "like_candidates.h"

#include <immintrin.h>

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

// How far ahead a pass asks for the bytes it reads next: a hint, which never faults, not even
// past the end of the bytes.
constexpr std::size_t PrefetchAhead = 2048;

// Keeps the records of flagged places that lie inside their field.
struct Gatherer {
    std::size_t recordLength, offset, length;
    std::uint32_t* candidates;
    std::size_t kept = 0;
    std::size_t next = 0; // places before it belong to a record kept already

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

    // flags: a bit for each of the 64 places from at on.
    void Flags(std::size_t at, std::uint64_t flags)
    {
        const auto from = [at](std::size_t place) {
            return place - at >= 64 ? 0 : ~((std::uint64_t{1} << (place - at)) - 1);
        };
        if (next > at)
            flags &= from(next);
        while (flags != 0) {
            next = Flag(at + static_cast<std::size_t>(__builtin_ctzll(flags)));
            flags &= from(next);
        }
    }
};

// Flags the places from 0 on whose byte is the probe's first and whose byte distance further
// on is its last, or whose byte lies outside ASCII (its top bit set), 64 at a time with SSE2;
// returns where it stopped, fewer than 64 + distance places before total.
std::size_t FlagSse2(const char* block, std::size_t total, std::size_t distance, ProbeByte first, ProbeByte last,
                     Gatherer& gatherer)
{
    const __m128i firstValue = _mm_set1_epi8(first.value), firstFold = _mm_set1_epi8(first.fold);
    const __m128i lastValue = _mm_set1_epi8(last.value), lastFold = _mm_set1_epi8(last.fold);
    const auto flagsOf16 = [&](std::size_t at) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
        const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at + distance));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(here, firstFold), firstValue),
                                           _mm_cmpeq_epi8(_mm_or_si128(there, lastFold), lastValue));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(both, here))));
    };
    std::size_t at = 0;
    for (; at + 64 + distance <= total; at += 64) {
        _mm_prefetch(block + at + PrefetchAhead, _MM_HINT_T0);
        const std::uint64_t flags =
            flagsOf16(at) | flagsOf16(at + 16) << 16 | flagsOf16(at + 32) << 32 | flagsOf16(at + 48) << 48;
        if (flags != 0)
            gatherer.Flags(at, flags);
    }
    return at;
}

// The same with AVX2, where the processor has it.
__attribute__((target("avx2"))) std::size_t FlagAvx2(const char* block, std::size_t total, std::size_t distance,
                                                       ProbeByte first, ProbeByte last, Gatherer& gatherer)
{
    const __m256i firstValue = _mm256_set1_epi8(first.value), firstFold = _mm256_set1_epi8(first.fold);
    const __m256i lastValue = _mm256_set1_epi8(last.value), lastFold = _mm256_set1_epi8(last.fold);
    std::size_t at = 0;
    for (; at + 64 + distance <= total; at += 64) {
        _mm_prefetch(block + at + PrefetchAhead, _MM_HINT_T0);
        const auto* here = reinterpret_cast<const __m256i*>(block + at);
        const auto* there = reinterpret_cast<const __m256i*>(block + at + distance);
        const __m256i here0 = _mm256_loadu_si256(here), here1 = _mm256_loadu_si256(here + 1);
        const __m256i there0 = _mm256_loadu_si256(there), there1 = _mm256_loadu_si256(there + 1);
        const __m256i both0 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(here0, firstFold), firstValue),
                                               _mm256_cmpeq_epi8(_mm256_or_si256(there0, lastFold), lastValue));
        const __m256i both1 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(here1, firstFold), firstValue),
                                               _mm256_cmpeq_epi8(_mm256_or_si256(there1, lastFold), lastValue));
        const auto low = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(both0, here0)));
        const auto high = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(both1, here1)));
        const std::uint64_t flags = low | std::uint64_t{high} << 32;
        if (flags != 0)
            gatherer.Flags(at, flags);
    }
    return at;
}

// Asked once at the start, so that a scan under TouchGuarded neither asks nor waits.
const bool HasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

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
    std::size_t at = HasAvx2 ? FlagAvx2(block, total, distance, first, last, gatherer)
                             : FlagSse2(block, total, distance, first, last, gatherer);
    for (at = std::max(at, gatherer.next); at < total;) {
        const bool outsideAscii = static_cast<unsigned char>(block[at]) >= 0x80;
        const bool probed = at + distance < total && Equals(block[at], first) && Equals(block[at + distance], last);
        at = outsideAscii || probed ? gatherer.Flag(at) : at + 1;
    }
    return gatherer.kept;
}

} // namespace quenby
