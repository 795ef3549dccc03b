#pragma once

namespace quenby {

// Height of the map area when a document with a table is loaded: seven tenths of the client
// height, cut toward zero (575 gives 402).
inline int LoadedMapHeight(int clientHeight)
{
    return static_cast<int>(7LL * clientHeight / 10);
}

// Height of the map area at the end of a window move or size: the share taken at its start,
// multiplied in extended precision and cut toward zero. The stored share can lie just below
// the exact quotient, so 400 of 575 comes back as 399 while 402 of 575 stays 402.
inline int MapHeightForShare(int clientHeight, double mapRatio)
{
    const long double height = static_cast<long double>(clientHeight) * static_cast<long double>(mapRatio);
    if (!(height > 0))
        return 0;
    return height >= 2147483647.0L ? 2147483647 : static_cast<int>(height);
}

} // namespace quenby
