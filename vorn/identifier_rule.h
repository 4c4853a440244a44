// How a dialect compares identifiers with column names.
#pragma once

#include <cstdint>

namespace dururo::vorn {

// ASCII folding only: bytes outside A-Z / a-z never change.
enum class IdentifierRule : std::uint8_t {
  FoldLower = 0,        // unquoted folded to lower case, quoted exact
  FoldUpper = 1,        // unquoted folded to upper case, quoted exact
  CaseInsensitive = 2,  // all folded to lower case
  CaseSensitive = 3,    // exact
};

}  // namespace dururo::vorn
