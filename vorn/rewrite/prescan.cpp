#include "vorn/rewrite/prescan.h"

#include <cstdint>
#include <cstring>
#include <optional>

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

// Whether `name` (lower case) stands at p in any ASCII case, at a word start.
bool name_at(std::string_view sql, std::size_t p, std::string_view name) {
  if (sql.size() - p < name.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k) {
    char c = sql[p + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != name[k]) return false;
  }
  // The character ending at p: a byte of 0x80 or above belongs to a
  // non-ASCII (or invalid) character, which is never a name character, so
  // the single byte before p decides.
  return p == 0 || !is_name_byte(static_cast<unsigned char>(sql[p - 1]));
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

SkipTable::SkipTable(std::string_view text) : top_(text.size() + 2) {
  const std::size_t n = text.size();
  // close[j]: where a block comment whose text continues at j ends (just
  // past the "*/" that brings its depth to 0), or n when it never does. A
  // nested "/*" at j needs its own close first: close[close[j + 2]].
  std::vector<std::uint32_t> close(n + 2, static_cast<std::uint32_t>(n));
  top_[n] = top_[n + 1] = static_cast<std::uint32_t>(n);
  std::size_t lf_at[3] = {n, n, n};  // next line feed at or after j, j + 1, j + 2
  for (std::size_t j = n; j-- > 0;) {
    lf_at[2] = lf_at[1];
    lf_at[1] = lf_at[0];
    if (text[j] == '\n') lf_at[0] = j;
    const bool pair = j + 1 < n;
    const bool opens = pair && text[j] == '/' && text[j + 1] == '*';
    const bool closes = pair && text[j] == '*' && text[j + 1] == '/';
    if (!pair) {
      close[j] = static_cast<std::uint32_t>(n);
    } else if (closes) {
      close[j] = static_cast<std::uint32_t>(j + 2);
    } else if (opens) {
      close[j] = close[close[j + 2]];
    } else {
      close[j] = close[j + 1];
    }

    if (is_blank_byte(static_cast<unsigned char>(text[j]))) {
      top_[j] = top_[j + 1];
    } else if (!pair) {
      top_[j] = static_cast<std::uint32_t>(j);
    } else if (opens) {
      top_[j] = top_[close[j + 2]];
    } else if (text[j] == '-' && text[j + 1] == '-') {
      top_[j] = top_[lf_at[2]];
    } else {
      top_[j] = static_cast<std::uint32_t>(j);
    }
  }
}

bool has_marker_call(std::string_view sql) {
  // Occurrences are found without a lower-cased copy: memchr hops to each
  // byte that can start a name in either case, and the rest of the name is
  // compared folded. Which occurrence counts first does not change the answer.
  const std::size_t n = sql.size();
  // Scanning after each occurrence costs what it skips. Once that exceeds a
  // few passes over the text, a table answers every further occurrence.
  std::size_t budget = 4 * n + 4096;
  std::optional<SkipTable> table;
  const auto follows_with_paren = [&](std::size_t from) {
    std::size_t q;
    if (table) {
      q = table->skip(from);
    } else {
      q = skip_blanks_and_comments(sql, from);
      const std::size_t cost = q - from + 1;
      budget = cost < budget ? budget - cost : 0;
      if (budget == 0 && n < UINT32_MAX - 2) table.emplace(sql);
    }
    return q < n && sql[q] == '(';
  };
  for (const std::string_view name : MARKER_NAMES) {
    for (const char first : {name[0], static_cast<char>(name[0] - ('a' - 'A'))}) {
      std::size_t p = 0;
      while (p < n) {
        const void* hit = std::memchr(sql.data() + p, first, n - p);
        if (hit == nullptr) break;
        p = static_cast<std::size_t>(static_cast<const char*>(hit) - sql.data());
        if (name_at(sql, p, name) && follows_with_paren(p + name.size())) return true;
        ++p;
      }
    }
  }
  return false;
}

}  // namespace dururo::vorn
