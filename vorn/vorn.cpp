#include "vorn/error.h"
