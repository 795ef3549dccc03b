/*
 * Picks the text by the exception's dynamic type, so classes derived from std::bad_alloc match
 * too.
 */
#include "load_errors.h"

#include <new>

namespace quenby {

std::string ErrorText(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return "Out of memory";
    return error.what();
}

} // namespace quenby
