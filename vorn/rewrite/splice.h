// Splicing printed derivatives into the input text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/rewrite/markers.h"

namespace dururo::vorn {

// One replacement of the bytes [start, end) of the input text.
struct RewriteEdit {
  std::string original_text;  // the bytes start..end as written (carried along)
  std::string replacement;    // "(" + derivative + ")"
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  MarkerKind kind = MarkerKind::Grad;
};

// Orders the edits by start, largest first; stable.
void sort_edits(std::vector<RewriteEdit>& edits);

// `text` with each edit's range replaced by its replacement and every other
// byte kept. The edits' ranges are disjoint and lie inside the text; an edit
// that reaches outside the text or starts inside an earlier edit is skipped.
std::string splice_edits(std::string_view text, std::vector<RewriteEdit> edits);

}  // namespace dururo::vorn
