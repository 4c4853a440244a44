#include "vorn/rewrite/prescan.h"

#include <string>

namespace dururo::vorn {
namespace {

bool is_blank_byte(unsigned char b) {
  return b == '\t' || b == '\n' || b == '\f' || b == '\r' || b == ' ';
}

// Name characters are ASCII only: letters, digits, '_' and '.'.
bool is_name_byte(unsigned char b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' ||
         b == '.';
}

}  // namespace

std::size_t skip_blanks_and_comments(std::string_view text, std::size_t i) {
  const std::size_t n = text.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (is_blank_byte(b)) {
      ++i;
      continue;
    }
    if (i + 1 >= n) break;
    const char next = text[i + 1];
    if (b == '/' && next == '*') {
      i += 2;
      std::size_t depth = 1;
      while (depth > 0) {
        if (i + 1 >= n) return n;  // unterminated
        if (text[i] == '*' && text[i + 1] == '/') {
          --depth;
          i += 2;
        } else if (text[i] == '/' && text[i + 1] == '*') {
          ++depth;
          i += 2;
        } else {
          ++i;
        }
      }
      continue;
    }
    if (b == '-' && next == '-') {
      const std::size_t lf = text.find('\n', i + 2);
      i = lf == std::string_view::npos ? n : lf;
      continue;
    }
    break;
  }
  return i;
}

bool has_marker_call(std::string_view sql) {
  std::string lower(sql);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  const std::string_view folded(lower);
  for (const std::string_view name : MARKER_NAMES) {
    for (std::size_t p = folded.find(name); p != std::string_view::npos;
         p = folded.find(name, p + 1)) {
      // The character ending at p: a byte of 0x80 or above belongs to a
      // non-ASCII (or invalid) character, which is never a name character,
      // so looking at the single byte before p decides.
      if (p > 0 && is_name_byte(static_cast<unsigned char>(sql[p - 1]))) continue;
      const std::size_t q = skip_blanks_and_comments(sql, p + name.size());
      if (q < sql.size() && sql[q] == '(') return true;
    }
  }
  return false;
}

}  // namespace dururo::vorn
