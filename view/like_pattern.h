#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenby {

// SQL's LIKE on bytes that stand for one character each (% any run of them, _ one), prepared
// once for a walk over many texts: the pattern is cut at each % into pieces of fixed length,
// the first held to the start of the text, the last to its end and each one between found at
// its leftmost place after the one before (no place further right can leave more room for the
// rest).
class LikePattern {
public:
    // pattern: in lower case already when ignoreCase (the texts are then lowered byte by byte,
    // A-Z only).
    LikePattern(std::string_view pattern, bool ignoreCase);

    bool Matches(std::string_view text) const;

    // Two bytes that every text this pattern matches holds, the second distance bytes after the
    // first (the same byte where distance is 0): the first and last byte other than _ of its
    // longest piece. Letters stand for either case where the case is ignored. nullopt when no
    // piece holds a byte other than _ (such as '%' or '_%').
    struct Probe {
        char first = 0, last = 0;
        std::size_t distance = 0;
        bool ignoreCase = false;
    };
    std::optional<Probe> ProbeBytes() const;

private:
    struct Piece {
        std::string bytes;
        bool anyByte = false; // holds a _
    };

    // Matches on a text already lowered where the case is ignored.
    bool MatchesAsIs(std::string_view text) const;
    static bool PieceAt(const Piece& piece, const char* at);
    // Where piece lies first in text[from, end), or npos.
    static std::size_t Find(const Piece& piece, std::string_view text, std::size_t from, std::size_t end);

    bool ignoreCase_;
    bool hasPercent_ = false; // without one, head_ is the whole pattern
    Piece head_, tail_;       // before the first % and after the last one
    std::vector<Piece> middle_;
};

} // namespace quenby
