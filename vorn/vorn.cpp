#include "vorn/vorn.h"

#include "vorn/builders.h"
#include "vorn/colref.h"
#include "vorn/derivative.h"
