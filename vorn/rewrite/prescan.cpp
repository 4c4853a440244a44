#include "vorn/rewrite/prescan.h"

#include <bit>
#include <cstdint>
#include <optional>

#include "vorn/ascii.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  if (!ascii_lower_equals(sql.substr(p, name.size()), name)) return false;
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

namespace {

bool starts_name(unsigned char b) {
  const unsigned char folded = b | 0x20;  // 'G' -> 'g', 'J' -> 'j'; no other byte lands there
  return folded == 'g' || folded == 'j';
}

// Calls visit(p) at every position p of a byte g, G, j or J, in increasing
// order, until visit answers true; answers whether it did. One pass over the
// text, 64 bytes a step where SSE2 is available.
template <class Visit>
bool any_name_start(std::string_view text, Visit visit) {
  const char* data = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i fold = _mm_set1_epi8(0x20);
  const __m128i g = _mm_set1_epi8('g');
  const __m128i j = _mm_set1_epi8('j');
  const auto hits = [&](std::size_t at) {
    const __m128i v =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), fold);
    return _mm_or_si128(_mm_cmpeq_epi8(v, g), _mm_cmpeq_epi8(v, j));
  };
  const auto mask = [](__m128i h) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(h)));
  };
  for (; i + 64 <= n; i += 64) {
    const __m128i h0 = hits(i), h1 = hits(i + 16), h2 = hits(i + 32), h3 = hits(i + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) == 0) {
      continue;
    }
    std::uint64_t m = mask(h0) | mask(h1) << 16 | mask(h2) << 32 | mask(h3) << 48;
    for (; m != 0; m &= m - 1) {
      if (visit(i + static_cast<std::size_t>(std::countr_zero(m)))) return true;
    }
  }
  for (; i + 16 <= n; i += 16) {
    for (std::uint64_t m = mask(hits(i)); m != 0; m &= m - 1) {
      if (visit(i + static_cast<std::size_t>(std::countr_zero(m)))) return true;
    }
  }
#endif
  for (; i < n; ++i) {
    if (starts_name(static_cast<unsigned char>(data[i])) && visit(i)) return true;
  }
  return false;
}

}  // namespace

bool has_marker_call(std::string_view sql) {
  // One pass finds every byte that can start a marker name in either case;
  // the rest of the name is compared folded. Which occurrence counts first
  // does not change the answer.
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
  return any_name_start(sql, [&](std::size_t p) {
    const std::string_view name = (sql[p] | 0x20) == 'g' ? MARKER_NAMES[0] : MARKER_NAMES[1];
    return name_at(sql, p, name) && follows_with_paren(p + name.size());
  });
}

}  // namespace dururo::vorn
