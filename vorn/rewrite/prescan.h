// The lexical pre-scan: whether a text can hold a marker call at all, decided
// without parsing. A text for which it answers false is handed back as is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dururo::vorn {

inline constexpr std::array<std::string_view, 2> MARKER_NAMES = {"grad", "jvp"};

// True when an unquoted marker name (any ASCII case) stands at a word start
// and is followed, after blanks and comments, by "(". String literals, quoted
// identifiers and comments are not tracked, so names inside them count too.
bool has_marker_call(std::string_view sql);

// The first byte position at or after `position` where neither a blank byte
// (tab, line feed, form feed, carriage return, space) nor a comment ("--" to
// the line feed, nesting "/* */") begins; the text's length when the text
// ends first, also inside an unterminated comment.
std::size_t skip_blanks_and_comments(std::string_view text, std::size_t position);

// skip_blanks_and_comments for every start position of one text, built in
// one pass from the end. The pre-scan switches to it when scanning after
// many occurrences would read the same comments over and over (a long
// comment full of marker names). Texts of 4 GiB and more are not supported.
class SkipTable {
 public:
  explicit SkipTable(std::string_view text);
  // skip_blanks_and_comments(text, position), for position <= text size.
  std::size_t skip(std::size_t position) const { return top_[position]; }

 private:
  std::vector<std::uint32_t> top_;
};

}  // namespace dururo::vorn
