#include "charset.h"
// placeholder
