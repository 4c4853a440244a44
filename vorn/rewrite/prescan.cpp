#include "vorn/rewrite/prescan.h"

#include <cstring>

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

// Whether `name` (lower case) stands at p in any ASCII case, at a word start,
// followed after blanks and comments by "(".
bool occurrence_counts(std::string_view sql, std::size_t p, std::string_view name) {
  if (sql.size() - p < name.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k) {
    char c = sql[p + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != name[k]) return false;
  }
  // The character ending at p: a byte of 0x80 or above belongs to a
  // non-ASCII (or invalid) character, which is never a name character, so
  // the single byte before p decides.
  if (p > 0 && is_name_byte(static_cast<unsigned char>(sql[p - 1]))) return false;
  const std::size_t q = skip_blanks_and_comments(sql, p + name.size());
  return q < sql.size() && sql[q] == '(';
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
  // Occurrences are found without a lower-cased copy: memchr hops to each
  // byte that can start a name in either case, and the rest of the name is
  // compared folded. Which occurrence counts first does not change the answer.
  const std::size_t n = sql.size();
  for (const std::string_view name : MARKER_NAMES) {
    for (const char first : {name[0], static_cast<char>(name[0] - ('a' - 'A'))}) {
      std::size_t p = 0;
      while (p < n) {
        const void* hit = std::memchr(sql.data() + p, first, n - p);
        if (hit == nullptr) break;
        p = static_cast<std::size_t>(static_cast<const char*>(hit) - sql.data());
        if (occurrence_counts(sql, p, name)) return true;
        ++p;
      }
    }
  }
  return false;
}

}  // namespace dururo::vorn
