/*
 * Tests texts against a LIKE pattern that is cut up once and then compared byte by byte. The
 * constructor splits the pattern into pieces; Matches lowers the text where the case is ignored
 * and hands it to MatchesAsIs, which checks both ends before Find places the middle pieces from
 * left to right. ProbeBytes takes its pair of bytes from the same pieces. The pattern's own
 * letters are not lowered here, so they must arrive lowered.
 */
#include "like_pattern.h"

#include <algorithm>
#include <cstring>

namespace quenby {

namespace {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace

LikePattern::LikePattern(std::string_view pattern, bool ignoreCase) : ignoreCase_(ignoreCase)
{
    // Each % opens a new piece: "ab%c_d%e" gives the head "ab", the middle "c_d" and the tail "e".
    std::vector<Piece> pieces(1);
    for (const char c : pattern) {
        if (c == '%') {
            pieces.emplace_back();
            continue;
        }
        pieces.back().bytes += c;
        pieces.back().anyByte = pieces.back().anyByte || c == '_';
    }
    hasPercent_ = pieces.size() > 1;
    head_ = std::move(pieces.front());
    if (hasPercent_) {
        tail_ = std::move(pieces.back());
        // Empty middle pieces, as from %%, add no condition and are dropped. Find relies on this,
        // since it reads a piece's first byte.
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i)
            if (!pieces[i].bytes.empty())
                middle_.push_back(std::move(pieces[i]));
    }
}

// A plain loop rather than memcmp: pieces are a few bytes long, shorter than the call pays for.
bool LikePattern::PieceAt(const Piece& piece, const char* at)
{
    const char* bytes = piece.bytes.data();
    const std::size_t length = piece.bytes.size();
    if (!piece.anyByte) {
        for (std::size_t i = 0; i < length; ++i)
            if (bytes[i] != at[i])
                return false;
        return true;
    }
    for (std::size_t i = 0; i < length; ++i)
        if (bytes[i] != '_' && bytes[i] != at[i])
            return false;
    return true;
}

std::size_t LikePattern::Find(const Piece& piece, std::string_view text, std::size_t from, std::size_t end)
{
    const std::size_t length = piece.bytes.size();
    // The order matters because the lengths are unsigned: end - from would wrap round if end lay
    // before from.
    if (end < from || end - from < length)
        return std::string_view::npos;
    const char first = piece.bytes.front();
    const bool anyFirst = piece.anyByte && first == '_';
    const std::size_t last = end - length; // the last place the piece fits
    for (std::size_t at = from; at <= last; ++at) {
        if (!anyFirst) {
            const void* found = std::memchr(text.data() + at, first, last + 1 - at);
            if (found == nullptr)
                return std::string_view::npos;
            at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        }
        if (PieceAt(piece, text.data() + at))
            return at;
    }
    return std::string_view::npos;
}

bool LikePattern::Matches(std::string_view text) const
{
    if (!ignoreCase_)
        return MatchesAsIs(text);
    // Texts of up to 256 bytes are lowered on the stack, which spares an allocation per text.
    char lowered[256];
    if (text.size() <= sizeof lowered) {
        std::transform(text.begin(), text.end(), lowered, AsciiLower);
        return MatchesAsIs(std::string_view(lowered, text.size()));
    }
    std::string loweredLong(text.size(), '\0');
    std::transform(text.begin(), text.end(), loweredLong.begin(), AsciiLower);
    return MatchesAsIs(loweredLong);
}

bool LikePattern::MatchesAsIs(std::string_view text) const
{
    if (!hasPercent_)
        return text.size() == head_.bytes.size() && PieceAt(head_, text.data());
    const std::size_t headLength = head_.bytes.size(), tailLength = tail_.bytes.size();
    // The length test comes first: it keeps both comparisons inside the text and stops head and
    // tail from sharing bytes, so "ab%bc" refuses "abc" (3 bytes where 4 are needed).
    if (text.size() < headLength + tailLength || !PieceAt(head_, text.data()) ||
        !PieceAt(tail_, text.data() + text.size() - tailLength))
        return false;
    const std::size_t end = text.size() - tailLength;
    std::size_t from = headLength;
    for (const Piece& piece : middle_) {
        const std::size_t at = Find(piece, text, from, end);
        if (at == std::string_view::npos)
            return false;
        from = at + piece.bytes.size();
    }
    return true;
}

std::optional<LikePattern::Probe> LikePattern::ProbeBytes() const
{
    // The widest apart pair of bytes: the farther apart, the rarer both at once.
    std::optional<Probe> best;
    const auto consider = [&](const Piece& piece) {
        const std::size_t first = piece.bytes.find_first_not_of('_');
        if (first == std::string::npos)
            return;
        const std::size_t last = piece.bytes.find_last_not_of('_');
        // On a tie the piece considered earlier stays. "a_c%wxyz" has distance 2 in its head and 3
        // in its tail, so it gives w, z and 3.
        if (!best || last - first > best->distance)
            best = Probe{piece.bytes[first], piece.bytes[last], last - first, ignoreCase_};
    };
    consider(head_);
    consider(tail_);
    for (const Piece& piece : middle_)
        consider(piece);
    return best;
}

} // namespace quenby
