#include "vorn/rewrite/splice.h"

#include <algorithm>

namespace dururo::vorn {

void sort_edits(std::vector<RewriteEdit>& edits) {
  if (edits.size() < 2) return;
  std::stable_sort(edits.begin(), edits.end(),
                   [](const RewriteEdit& a, const RewriteEdit& b) { return a.start > b.start; });
}

std::string splice_edits(std::string_view text, std::vector<RewriteEdit> edits) {
  sort_edits(edits);
  // Replacing from the last range to the first in one copy of the text would
  // move the tail once per edit. Walking the sorted list backwards assembles
  // the same bytes front to back instead, in time linear in the output.
  std::size_t total = text.size();
  for (const RewriteEdit& e : edits) total += e.replacement.size();
  std::string result;
  result.reserve(total);

  std::uint64_t copied = 0;  // bytes of `text` before this offset are done
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
    const RewriteEdit& e = *it;
    // Out-of-order or out-of-range edits cannot come from the driver; they
    // are dropped rather than let them index outside the text.
    if (e.start > e.end || e.end > text.size() || e.start < copied) continue;
    result.append(text.substr(copied, e.start - copied));
    result.append(e.replacement);
    copied = e.end;
  }
  result.append(text.substr(copied));
  return result;
}

}  // namespace dururo::vorn
