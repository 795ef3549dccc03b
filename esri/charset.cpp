#include "charset.h"

namespace quenby {

// Rows with character set 0 stand for code pages the default set shows; a language-driver
// byte of 0 always stops at the row for 860.
const std::array<TCharset, 24> CharsetTable{{
    {"437", 0x01, 0},
    {"737", 0x6A, 0},
    {"850", 0x02, 0},
    {"852", 0x64, 0},
    {"857", 0x6B, 0},
    {"860", 0x00, 0},
    {"861", 0x67, 0},
    {"863", 0x00, 0},
    {"865", 0x65, 0},
    {"866", 0x66, 0},
    {"874", 0x00, 222},
    {"932", 0x7B, 128},
    {"936", 0x7A, 0},
    {"949", 0x00, 0},
    {"950", 0x78, 136},
    {"1250", 0xC8, 238},
    {"1251", 0xC9, 204},
    {"1252", 0x57, 0},
    {"1252", 0x03, 0},
    {"1253", 0xCB, 161},
    {"1254", 0xCA, 162},
    {"1255", 0x7D, 177},
    {"1256", 0x7E, 178},
    {"1257", 0x00, 186},
}};

} // namespace quenby
