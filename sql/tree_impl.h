// Template definitions of sql/tree.h.
#pragma once
