#include "text_decoder.h"
// placeholder
