// Marker rewriting: any text under any dialect. A crash, a marker-free text
// that does not come back unchanged, or an edit that does not cover exactly
// one marker call aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sql/dialect.h"
#include "vorn/rewrite/driver.h"
#include "vorn/rewrite/prescan.h"
#include "vorn/vorn.h"

using namespace dururo;

namespace {

[[noreturn]] void fault(const char* what, std::string_view input, std::string_view detail) {
  std::fprintf(stderr, "%s\ninput:  %.*s\ndetail: %.*s\n", what, static_cast<int>(input.size()),
               input.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

bool starts_with_marker_name(std::string_view text) {
  if (!text.empty() && (text[0] == '"' || text[0] == '`' || text[0] == '[')) text.remove_prefix(1);
  std::string head(text.substr(0, 4));
  for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return head == "grad" || head.starts_with("jvp");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const sql::ParserDialect dialect(sql::dialect_traits(static_cast<sql::DialectId>(data[0] % 16)));
  const auto rule = static_cast<vorn::IdentifierRule>((data[0] / 16) % 4);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const vorn::Vorn engine = vorn::Vorn::create(rule);

  vorn::Result<vorn::RewriteOutcome> outcome = vorn::rewrite_markers(text, dialect, rule, engine);
  if (!vorn::has_marker_call(text)) {
    if (!outcome || outcome.value().kind != vorn::RewriteOutcome::Case::Unchanged)
      fault("marker-free text was not passed through", text, "");
  }
  if (outcome && outcome.value().kind == vorn::RewriteOutcome::Case::Edits) {
    std::uint64_t last_end = 0;
    bool first = true;
    auto edits = outcome.value().edits;
    vorn::sort_edits(edits);
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
      if (it->start >= it->end || it->end > text.size() || (!first && it->start < last_end))
        fault("edit range out of order or outside the text", text, it->original_text);
      if (!starts_with_marker_name(it->original_text) || it->original_text.back() != ')')
        fault("edit does not cover a marker call", text, it->original_text);
      last_end = it->end;
      first = false;
    }
  }
  vorn::Result<std::string> result = engine.rewrite_sql(text, dialect);
  if (result.ok() != outcome.ok()) fault("rewrite_sql and rewrite_markers disagree", text, "");
  return 0;
}
