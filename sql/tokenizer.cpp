#include <array>
#include <bit>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sql/dialect.h"
#include "sql/keywords.h"
#include "sql/token.h"

namespace dururo::sql {

std::string_view TokenList::tag(const Token& t) const {
  if (t.kind != TokenKind::String) return {};
  const std::string_view written = source_.substr(t.offset, t.length);
  switch (t.string_form()) {
    case StringForm::DollarQuoted:
      return written.substr(1, written.find('$', 1) - 1);
    case StringForm::Raw:
    case StringForm::Byte:
      return written.substr(0, written.find_first_of("'\""));
    default:
      return {};
  }
}

std::string TokenizeError::to_text() const {
  if (!position.known()) return message;
  return message + " at Line: " + std::to_string(position.line) +
         ", Column: " + std::to_string(position.column);
}

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool is_alpha(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_hex(unsigned char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Bytes that continue a name in every dialect: ASCII letters, digits, "_".
constexpr std::array<bool, 256> kPlainNameByte = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  return t;
}();

// What the tokenizer's main loop needs to know of a byte.
enum ByteClass : std::uint8_t {
  kOther,
  kSpace,      // white space
  kWordStart,  // ASCII letters and "_"
  // Bytes that, right after a run of letters, digits and "_", may continue
  // the name (UTF-8, and "$", "@", "#" in some dialects) or make the word
  // a string's prefix (N'..', r"..", U&'..').
  kNameFollower,
};
constexpr std::array<ByteClass, 256> kByteClass = [] {
  std::array<ByteClass, 256> t{};
  for (int c = 0; c < 256; ++c) {
    ByteClass k = kOther;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') k = kSpace;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') k = kWordStart;
    if (c >= 0x80 || c == '$' || c == '@' || c == '#' || c == '\'' || c == '"' || c == '&')
      k = kNameFollower;
    t[static_cast<std::size_t>(c)] = k;
  }
  return t;
}();

// The first byte at or after `k` (and before `n`) that is not white space
// (for `want_space`) or not a letter, digit or "_" (otherwise); `n` when
// none. Sixteen bytes a step where SSE2 is available.
template <bool want_space>
std::size_t skip_run(const unsigned char* bytes, std::size_t k, std::size_t n) {
#if defined(__SSE2__)
  for (; k + 16 <= n; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    __m128i in;
    if constexpr (want_space) {
      // ' ' or \t \n \v \f \r (9 to 13)
      in = _mm_or_si128(
          _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
          _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(8)), _mm_cmplt_epi8(v, _mm_set1_epi8(14))));
    } else {
      // Signed compares: bytes of 0x80 and above are negative, so no letter.
      const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
      const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)),
                                           _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1)));
      const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                          _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
      in = _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
    }
    const unsigned outside = ~static_cast<unsigned>(_mm_movemask_epi8(in)) & 0xFFFFu;
    if (outside != 0) return k + static_cast<std::size_t>(std::countr_zero(outside));
  }
#endif
  while (k < n && (want_space ? kByteClass[bytes[k]] == kSpace : kPlainNameByte[bytes[k]])) ++k;
  return k;
}

bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
int hex_value(unsigned char c) {
  return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}
char lower(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Multi-character operators; a null flag means every dialect has it.
struct OperatorEntry {
  std::string_view text;
  bool DialectTraits::*flag;
};

constexpr OperatorEntry kOperators[] = {
    {"!~~*", &DialectTraits::pg_operators},
    {"->>", nullptr},
    {"<=>", &DialectTraits::spaceship_operator},
    {"||/", &DialectTraits::pg_operators},
    {"!~~", &DialectTraits::pg_operators},
    {"!~*", &DialectTraits::pg_operators},
    {"~~*", &DialectTraits::pg_operators},
    {"<->", &DialectTraits::pg_operators},
    {"<<=", &DialectTraits::pg_operators},
    {">>=", &DialectTraits::pg_operators},
    {"#>>", &DialectTraits::json_operators},
    {"->", nullptr},
    {"|/", &DialectTraits::pg_operators},
    {"|>", &DialectTraits::pipe_syntax},
    {"!~", &DialectTraits::pg_operators},
    {"~~", &DialectTraits::pg_operators},
    {"~*", &DialectTraits::pg_operators},
    {"!!", &DialectTraits::pg_operators},
    {"^@", &DialectTraits::pg_operators},
    {"#>", &DialectTraits::json_operators},
    {"#-", &DialectTraits::json_operators},
    {"@>", &DialectTraits::json_operators},
    {"<@", &DialectTraits::json_operators},
    {"@?", &DialectTraits::json_operators},
    {"@@", &DialectTraits::json_operators},
    {"?|", &DialectTraits::json_operators},
    {"?&", &DialectTraits::json_operators},
    {"::", &DialectTraits::double_colon_cast},
    {"**", &DialectTraits::double_star_power},
    {"^=", &DialectTraits::caret_not_equal},
    {"//", &DialectTraits::integer_divide_slashslash},
    {":=", nullptr},
    {"=>", nullptr},
    {"||", nullptr},
    {"&&", nullptr},
    {"<<", nullptr},
    {">>", nullptr},
    {"<>", nullptr},
    {"!=", nullptr},
    {"<=", nullptr},
    {">=", nullptr},
    {"==", &DialectTraits::double_equals},
};

// For each first byte, the entries of kOperators that start with it, in
// the table's order (longest first), ended by 0xFF.
constexpr std::size_t kMaxOperatorsPerByte = 8;
constexpr std::array<std::array<std::uint8_t, kMaxOperatorsPerByte>, 256> kOperatorsByFirstByte =
    [] {
      std::array<std::array<std::uint8_t, kMaxOperatorsPerByte>, 256> t{};
      for (auto& row : t) row.fill(0xFF);
      std::array<std::size_t, 256> used{};
      for (std::size_t i = 0; i < std::size(kOperators); ++i) {
        const auto c = static_cast<unsigned char>(kOperators[i].text[0]);
        if (used[c] + 1 >= kMaxOperatorsPerByte) throw "too many operators with one first byte";
        t[c][used[c]++] = static_cast<std::uint8_t>(i);
      }
      return t;
    }();

// Single-character operators of every dialect.
bool is_plain_operator(unsigned char c) {
  switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '=':
    case '<':
    case '>':
    case '!':
    case '~':
    case '&':
    case '|':
    case '^':
    case ':':
      return true;
    default:
      return false;
  }
}

// The characters of PostgreSQL operator names, and those among them that let
// a name end in + or -.
bool is_operator_run_char(unsigned char c, bool backquote_identifiers) {
  switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '<':
    case '>':
    case '=':
    case '~':
    case '!':
    case '@':
    case '#':
    case '%':
    case '^':
    case '&':
    case '|':
    case '?':
      return true;
    case '`':
      return !backquote_identifiers;
    default:
      return false;
  }
}

bool lets_run_end_in_sign(unsigned char c) {
  switch (c) {
    case '~':
    case '!':
    case '@':
    case '#':
    case '%':
    case '^':
    case '&':
    case '|':
    case '`':
    case '?':
      return true;
    default:
      return false;
  }
}

bool is_numeric_suffix(std::string_view s) {
  if (s.size() == 1) {
    const char c = lower(static_cast<unsigned char>(s[0]));
    return c == 'l' || c == 's' || c == 'y' || c == 'd' || c == 'f';
  }
  return s.size() == 2 && lower(static_cast<unsigned char>(s[0])) == 'b' &&
         lower(static_cast<unsigned char>(s[1])) == 'd';
}

// The unescaped value of a string or quoted identifier: a view of the text
// while it is one unbroken run of the text's bytes, a string of its own from
// the first escape or doubled quote on.
class ValueBuilder {
 public:
  explicit ValueBuilder(std::string_view text) : text_(text) {}
  // The text's bytes [b, e) come next in the value.
  void run(std::size_t b, std::size_t e) {
    if (!owned_) {
      if (begin_ == npos) {
        begin_ = b;
        end_ = e;
        return;
      }
      if (b == end_) {
        end_ = e;
        return;
      }
    }
    own().append(text_.substr(b, e - b));
  }
  // The value goes on with bytes of its own.
  std::string& own() {
    if (!owned_) {
      owned_ = true;
      if (begin_ != npos) value_.assign(text_.substr(begin_, end_ - begin_));
    }
    return value_;
  }
  std::uint32_t finish(TokenList& list) {
    if (owned_) return list.add_value(std::move(value_));
    if (begin_ == npos) return list.add_value(std::string_view());
    return list.add_value(text_.substr(begin_, end_ - begin_));
  }

 private:
  std::string_view text_;
  std::size_t begin_ = npos, end_ = 0;
  bool owned_ = false;
  std::string value_;
};

class Tokenizer {
 public:
  Tokenizer(std::string_view src, const DialectTraits& traits)
      : s_(src), t_(traits), list_(src), out_(list_.mutable_tokens()) {}

  std::variant<TokenList, TokenizeError> run() {
    if (s_.size() >= std::size_t{0xFFFFFFFF})
      return TokenizeError{"SQL text of 4 GiB or more is not supported", {}};
    out_.reserve(s_.size() / 6 + 16);  // SQL averages about six bytes a token
    // A byte-order mark at the very start, as editors write one at the head
    // of a file, is blank space; anywhere else U+FEFF is an ordinary
    // character.
    if (s_.starts_with("\xEF\xBB\xBF")) i_ = 3;
    const std::size_t n = s_.size();
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(s_.data());
    while (i_ < n && !error_) {
      // The common cases inline: runs of white space, and plain words (ASCII
      // letters, digits and "_", starting with a letter or "_") followed by
      // a byte that neither continues a name in some dialect nor makes the
      // word a string prefix. Everything else goes through step().
      std::size_t b = i_;
      if (kByteClass[bytes[b]] == kSpace) {
        i_ = skip_run<true>(bytes, b + 1, n);
        continue;
      }
      if (kByteClass[bytes[b]] == kWordStart) {
        const std::size_t e = skip_run<false>(bytes, b + 1, n);
        const unsigned char after = e < n ? bytes[e] : 0;
        if (kByteClass[after] != kNameFollower) {
          emit_as_written(TokenKind::Word, b, e);
          continue;
        }
      }
      switch (bytes[b]) {
        case '(':
          emit_as_written(TokenKind::LParen, b, b + 1);
          continue;
        case ')':
          emit_as_written(TokenKind::RParen, b, b + 1);
          continue;
        case ',':
          emit_as_written(TokenKind::Comma, b, b + 1);
          continue;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
          number(b);
          continue;
        default:
          break;
      }
      step();
    }
    if (error_) return std::move(*error_);
    return std::move(list_);
  }

 private:
  unsigned char at(std::size_t k) const {
    return k < s_.size() ? static_cast<unsigned char>(s_[k]) : 0;
  }

  [[gnu::always_inline]] Token& push(TokenKind kind, std::size_t start, std::size_t end) {
    if (out_.size() == out_.capacity()) [[unlikely]]
      out_.reserve(out_.capacity() * 2);
    Token t;
    t.offset = static_cast<std::uint32_t>(start);
    t.length = static_cast<std::uint32_t>(end - start);
    t.kind = kind;
    out_.push_back(t);
    i_ = end;
    return out_.back();
  }

  // A string or quoted identifier with its unescaped value.
  void emit(TokenKind kind, std::uint8_t form, std::size_t start, std::size_t end,
            ValueBuilder& value) {
    Token& t = push(kind, start, end);
    t.form = form;
    t.value = value.finish(list_);
  }

  // A token whose text is its source bytes.
  [[gnu::always_inline]] void emit_as_written(TokenKind kind, std::size_t start, std::size_t end) {
    Token& t = push(kind, start, end);
    if (kind == TokenKind::Word) {
      t.keyword = lookup_keyword(s_.substr(start, end - start));
      if (t.keyword == 0 && t_.keyword_abbreviations && end - start == 3)
        t.keyword = abbreviated_keyword(s_.substr(start, 3));
    }
  }

  // Teradata's SEL, INS, UPD and DEL stand for their statements' keywords.
  static std::uint16_t abbreviated_keyword(std::string_view word) {
    if (compare_folded(word, "SEL") == 0) return Keyword("SELECT").id();
    if (compare_folded(word, "INS") == 0) return Keyword("INSERT").id();
    if (compare_folded(word, "UPD") == 0) return Keyword("UPDATE").id();
    if (compare_folded(word, "DEL") == 0) return Keyword("DELETE").id();
    return 0;
  }

  void fail(std::string message, std::size_t at_byte) {
    error_ = TokenizeError{std::move(message), PositionFinder(s_).at(at_byte)};
  }

  // Width of the identifier character at `k`, 0 when none stands there.
  // `first` excludes digits and the characters only allowed inside a name.
  std::size_t ident_char(std::size_t k, bool first) const {
    if (k >= s_.size()) return 0;
    const unsigned char c = static_cast<unsigned char>(s_[k]);
    if (is_alpha(c) || c == '_') return 1;
    if (c < 0x80) {
      if (is_digit(c)) return first ? 0 : 1;
      if (c == '$') return !first && t_.dollar_in_identifiers ? 1 : 0;
      if (c == '@') return !first && t_.at_in_identifiers ? 1 : 0;
      if (c == '#') return t_.hash_in_identifiers ? 1 : 0;
      return 0;
    }
    const Utf8Char ch = decode_utf8(s_, k);
    return ch.width > 1 ? ch.width : 0;  // invalid UTF-8 is no name character
  }

  std::size_t word_end(std::size_t k) const {
    for (;;) {
      // Letters, digits and underscores first, without the dialect's rules.
      while (k < s_.size() && kPlainNameByte[static_cast<unsigned char>(s_[k])]) ++k;
      const std::size_t w = ident_char(k, false);
      if (w == 0) return k;
      k += w;
    }
  }

  // The previous token ends at `b` and is something a period may follow
  // (t.1 is a qualified name part, not the number .1).
  bool follows_name(std::size_t b) const {
    if (out_.empty() || b == 0 || out_.back().end() != b) return false;  // not after a comment
    switch (out_.back().kind) {
      case TokenKind::Word:
      case TokenKind::QuotedIdentifier:
      case TokenKind::RParen:
      case TokenKind::RBracket:
        return !is_space(at(b - 1));
      default:
        return false;
    }
  }

  void step() {
    const std::size_t b = i_;
    const unsigned char c = at(b);
    const unsigned char c1 = at(b + 1);

    if (is_space(c)) {
      std::size_t e = b + 1;
      while (e < s_.size() && is_space(at(e))) ++e;
      i_ = e;
      return;
    }
    if ((c == '-' && c1 == '-') || (c == '#' && t_.hash_comments) ||
        (c == '/' && c1 == '/' && t_.slash_comments))
      return line_comment(b);
    if (c == '/' && c1 == '*') return block_comment(b);
    if (c == '\'') return string(b, b, StringForm::Single, '\'', {});
    if (c == '"') {
      if (t_.double_quoted_strings) return string(b, b, StringForm::Double, '"', {});
      return quoted_identifier(b, '"', QuoteMark::Double);
    }
    if (c == '`' && t_.backquote_identifiers)
      return quoted_identifier(b, '`', QuoteMark::Backquote);
    if (c == '[' && t_.bracket_identifiers) return quoted_identifier(b, ']', QuoteMark::Bracket);
    if (is_digit(c) || (c == '.' && is_digit(c1) && !follows_name(b))) return number(b);
    if (ident_char(b, true)) return word(b);
    switch (c) {
      case '(':
        return emit_as_written(TokenKind::LParen, b, b + 1);
      case ')':
        return emit_as_written(TokenKind::RParen, b, b + 1);
      case '[':
        return emit_as_written(TokenKind::LBracket, b, b + 1);
      case ']':
        return emit_as_written(TokenKind::RBracket, b, b + 1);
      case '{':
        return emit_as_written(TokenKind::LBrace, b, b + 1);
      case '}':
        return emit_as_written(TokenKind::RBrace, b, b + 1);
      case ',':
        return emit_as_written(TokenKind::Comma, b, b + 1);
      case ';':
        return emit_as_written(TokenKind::Semicolon, b, b + 1);
      case '.':
        return emit_as_written(TokenKind::Period, b, b + 1);
      case '$':
        return dollar(b);
      default:
        break;
    }
    if (placeholder(b)) return;
    if (std::size_t len = operator_length(b))
      return emit_as_written(TokenKind::Operator, b, b + len);
    fail("Unexpected character", b);
  }

  void line_comment(std::size_t b) {
    std::size_t e = s_.find('\n', b);
    if (e == npos) e = s_.size();
    i_ = e;
  }

  void block_comment(std::size_t b) {
    std::size_t k = b + 2;
    int depth = 1;
    while (k + 1 < s_.size()) {
      const unsigned char c = at(k);
      if (c == '*' && at(k + 1) == '/') {
        k += 2;
        if (--depth == 0) {
          i_ = k;
          return;
        }
      } else if (c == '/' && at(k + 1) == '*' && t_.nested_block_comments) {
        k += 2;
        ++depth;
      } else {
        ++k;
      }
    }
    fail("Unterminated block comment", b);
  }

  void quoted_identifier(std::size_t b, char close, QuoteMark mark) {
    ValueBuilder value(s_);
    std::size_t k = b + 1;
    while (k < s_.size()) {
      const std::size_t next = s_.find(close, k);
      if (next == npos) break;
      value.run(k, next);
      if (at(next + 1) == static_cast<unsigned char>(close)) {  // doubled: one mark
        value.run(next, next + 1);
        k = next + 2;
        continue;
      }
      return emit(TokenKind::QuotedIdentifier, static_cast<std::uint8_t>(mark), b, next + 1, value);
    }
    fail("Unterminated quoted identifier", b);
  }

  // Decodes the backslash escape at `k` (the backslash) into `out`; returns
  // the byte after it, or npos when the escape is cut off or invalid.
  // `numeric` enables the hexadecimal, Unicode and octal forms.
  std::size_t backslash_escape(std::size_t k, std::string& out, bool numeric) const {
    if (k + 1 >= s_.size()) return npos;
    const unsigned char c = at(k + 1);
    switch (c) {
      case 'n':
        out += '\n';
        return k + 2;
      case 't':
        out += '\t';
        return k + 2;
      case 'r':
        out += '\r';
        return k + 2;
      case 'b':
        out += '\b';
        return k + 2;
      case 'f':
        out += '\f';
        return k + 2;
      case 'Z':
        out += '\x1a';
        return k + 2;
      case '%':
      case '_':  // kept with their backslash: they are LIKE escapes
        out += '\\';
        out += static_cast<char>(c);
        return k + 2;
      default:
        break;
    }
    if (numeric) {
      if (c == 'x' || c == 'X') {
        if (is_hex(at(k + 2)) && is_hex(at(k + 3))) {
          out += static_cast<char>(hex_value(at(k + 2)) * 16 + hex_value(at(k + 3)));
          return k + 4;
        }
      } else if (c == 'u' || c == 'U') {
        const std::size_t digits = c == 'u' ? 4 : 8;
        if (k + 2 + digits > s_.size()) return npos;
        char32_t cp = 0;
        for (std::size_t d = 0; d < digits; ++d) {
          const unsigned char h = at(k + 2 + d);
          if (!is_hex(h)) return npos;
          cp = cp * 16 + static_cast<char32_t>(hex_value(h));
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return npos;
        append_utf8(out, cp);
        return k + 2 + digits;
      } else if (c >= '0' && c <= '7') {
        std::size_t d = k + 1;
        unsigned value = 0;
        while (d < k + 4 && at(d) >= '0' && at(d) <= '7') value = value * 8 + (at(d++) - '0');
        out += static_cast<char>(value & 0xFF);
        return d;
      }
    }
    if (c == '0') {
      out += '\0';
      return k + 2;
    }
    // Any other character stands for itself, the quote marks and the
    // backslash included. A multi-byte character is copied whole.
    const Utf8Char ch = decode_utf8(s_, k + 1);
    out.append(s_.substr(k + 1, ch.width));
    return k + 1 + ch.width;
  }

  // A string literal whose opening quote stands at `q`; the token starts at
  // `b` (before any prefix letters).
  void string(std::size_t b, std::size_t q, StringForm form, char quote, std::string_view prefix) {
    ValueBuilder value(s_);

    bool raw = false, escapes = t_.backslash_escapes;
    for (char p : prefix) {
      if (p == 'r' || p == 'R') raw = true;
      if (p == 'e' || p == 'E') escapes = true;
    }
    const bool numeric_escapes = t_.hex_unicode_escapes || form == StringForm::Escaped;
    // Hex, bit and Unicode-escape strings keep their contents as written.
    if (form == StringForm::Hex || form == StringForm::Bit || form == StringForm::Unicode)
      escapes = false;

    const bool triple = t_.triple_quoted_strings &&
                        at(q + 1) == static_cast<unsigned char>(quote) &&
                        at(q + 2) == static_cast<unsigned char>(quote);
    if (triple && prefix.empty())
      form = quote == '\'' ? StringForm::TripleSingle : StringForm::TripleDouble;
    const auto done = [&](std::size_t end) {
      emit(TokenKind::String, static_cast<std::uint8_t>(form), b, end, value);
    };

    std::size_t k = triple ? q + 3 : q + 1;
    const std::size_t n = s_.size();
    while (k < n) {
      const unsigned char c = at(k);
      if (c == static_cast<unsigned char>(quote)) {
        if (triple) {
          if (at(k + 1) == c && at(k + 2) == c) return done(k + 3);
          value.run(k, k + 1);
          ++k;
          continue;
        }
        if (at(k + 1) == c && !raw) {  // doubled: one quote mark
          value.run(k, k + 1);
          k += 2;
          continue;
        }
        return done(k + 1);
      }
      if (c == '\\' && (escapes || raw)) {
        if (raw) {  // the backslash stays, but keeps the next quote inside the string
          if (k + 1 >= n) break;
          const Utf8Char ch = decode_utf8(s_, k + 1);
          value.run(k, k + 1 + ch.width);
          k += 1 + ch.width;
          continue;
        }
        const std::size_t next = backslash_escape(k, value.own(), numeric_escapes);
        if (next == npos) {
          if (k + 1 >= n) break;
          return fail("Invalid escape sequence", b);
        }
        k = next;
        continue;
      }
      // Copy a run of ordinary bytes at once.
      std::size_t e = k + 1;
      while (e < n && at(e) != static_cast<unsigned char>(quote) && at(e) != '\\') ++e;
      value.run(k, e);
      k = e;
    }
    fail("Unterminated string literal", b);
  }

  // Oracle's q'[...]': the character after the quote opens the text and its
  // partner ([ { < ( close their pairs; any other closes itself) followed
  // by a quote ends it. The value is the text between.
  void q_string(std::size_t b) {
    const unsigned char open = at(b + 2);
    if (open == 0 || open == ' ' || open == '\t' || open == '\n' || open == '\r')
      return fail("Invalid q-quoted string delimiter", b);
    const unsigned char close = open == '['   ? ']'
                                : open == '{' ? '}'
                                : open == '<' ? '>'
                                : open == '(' ? ')'
                                              : open;
    for (std::size_t k = b + 3; k < s_.size(); ++k) {
      if (at(k) == close && at(k + 1) == '\'') {
        ValueBuilder value(s_);
        value.run(b + 3, k);
        return emit(TokenKind::String, static_cast<std::uint8_t>(StringForm::Single), b, k + 2,
                    value);
      }
    }
    fail("Unterminated string literal", b);
  }

  // A word, or the prefix letters of a string literal (N'..', E'..', X'..',
  // B'..', U&'..', r'..', b'..', rb'..').
  void word(std::size_t b) {
    const std::size_t e = word_end(b);
    const std::size_t len = e - b;
    const unsigned char q = at(e);
    if (len == 1 && lower(at(b)) == 'q' && q == '\'' && t_.q_quoted_strings) return q_string(b);
    if (len <= 2 && (q == '\'' || (q == '"' && t_.double_quoted_strings))) {
      const std::string_view prefix = s_.substr(b, len);
      bool r = false, bytes = false, other = false;
      for (char p : prefix) {
        const char l = lower(static_cast<unsigned char>(p));
        if (l == 'r' && t_.raw_strings && !r) {
          r = true;
        } else if (l == 'b' && t_.byte_strings && !bytes) {
          bytes = true;
        } else {
          other = true;
        }
      }
      if (!other && (r || bytes)) {
        return string(b, e, r ? StringForm::Raw : StringForm::Byte, static_cast<char>(q), prefix);
      }
      if (len == 1 && q == '\'') {
        switch (lower(static_cast<unsigned char>(prefix[0]))) {
          case 'n':
            return string(b, e, StringForm::National, '\'', prefix);
          case 'x':
            return string(b, e, StringForm::Hex, '\'', prefix);
          case 'b':
            return string(b, e, StringForm::Bit, '\'', prefix);
          case 'e':
            if (t_.escaped_strings) return string(b, e, StringForm::Escaped, '\'', prefix);
            break;
          default:
            break;
        }
      }
    }
    if (len == 1 && lower(at(b)) == 'u' && at(e) == '&' && at(e + 1) == '\'' && t_.unicode_strings)
      return string(b, e + 1, StringForm::Unicode, '\'', s_.substr(b, 2));
    emit_as_written(TokenKind::Word, b, e);
  }

  void number(std::size_t b) {
    std::size_t k = b;
    // Digits of the given base (2, 8, 10 or 16), with separators between two
    // digits where the dialect allows them.
    const auto is_base_digit = [](unsigned char c, int base) {
      return base == 16 ? is_hex(c) : is_digit(c) && c - '0' < base;
    };
    const auto digits = [&](int base) {
      while (true) {
        const unsigned char c = at(k);
        if (is_base_digit(c, base)) {
          ++k;
        } else if (c == '_' && t_.digit_separators && k > b && is_base_digit(at(k - 1), base) &&
                   is_base_digit(at(k + 1), base)) {
          ++k;
        } else {
          return;
        }
      }
    };
    const auto prefixed = [&](char letter, int base) {
      if (at(b) != '0' || lower(at(b + 1)) != letter) return false;
      // A separator may follow the prefix: 0o_17.
      const std::size_t first = at(b + 2) == '_' && t_.digit_separators ? b + 3 : b + 2;
      return is_base_digit(at(first), base);
    };
    bool plain_integer = true;
    if (t_.hex_numbers && prefixed('x', 16)) {
      k = b + 2;
      if (at(k) == '_') ++k;
      digits(16);
    } else if (t_.binary_octal_numbers && (prefixed('b', 2) || prefixed('o', 8))) {
      const int base = lower(at(b + 1)) == 'b' ? 2 : 8;
      k = b + 2;
      if (at(k) == '_') ++k;
      digits(base);
    } else {
      digits(10);
      if (at(k) == '.') {
        plain_integer = false;
        ++k;
        digits(10);
      }
      if (lower(at(k)) == 'e') {
        std::size_t m = k + 1;
        if (at(m) == '+' || at(m) == '-') ++m;
        if (is_digit(at(m))) {
          k = m;
          digits(10);
        }
      }
    }
    // Letters right after the number: a type suffix, a name that starts
    // with digits, or a separate word.
    const std::size_t e = word_end(k);
    if (e > k) {
      if (t_.numeric_suffixes && is_numeric_suffix(s_.substr(k, e - k)))
        return emit_as_written(TokenKind::Number, b, e);
      if (t_.identifiers_start_with_digit && plain_integer && is_digit(at(b)))
        return emit_as_written(TokenKind::Word, b, e);
    }
    emit_as_written(TokenKind::Number, b, k);
  }

  void dollar(std::size_t b) {
    if (t_.dollar_quoted_strings) {
      std::size_t k = b + 1;
      if (is_alpha(at(k)) || at(k) == '_') {
        while (is_alpha(at(k)) || is_digit(at(k)) || at(k) == '_') ++k;
      }
      if (at(k) == '$') {
        const std::string_view delimiter = s_.substr(b, k + 1 - b);
        const std::size_t close = s_.find(delimiter, k + 1);
        if (close == npos) return fail("Unterminated dollar-quoted string", b);
        ValueBuilder value(s_);
        value.run(k + 1, close);
        return emit(TokenKind::String, static_cast<std::uint8_t>(StringForm::DollarQuoted), b,
                    close + delimiter.size(), value);
      }
    }
    if (t_.dollar_placeholders) {
      if (is_digit(at(b + 1))) {
        std::size_t k = b + 1;
        while (is_digit(at(k))) ++k;
        return emit_as_written(TokenKind::Placeholder, b, k);
      }
      if (ident_char(b + 1, true))
        return emit_as_written(TokenKind::Placeholder, b, word_end(b + 1));
    }
    if (t_.dollar_words) {
      // $action, $node_id: pseudo-columns; $5.00: a money amount.
      if (is_alpha(at(b + 1)) || at(b + 1) == '_')
        return emit_as_written(TokenKind::Word, b, word_end(b + 1));
      if (is_digit(at(b + 1)) || (at(b + 1) == '.' && is_digit(at(b + 2)))) {
        std::size_t k = b + 1;
        while (is_digit(at(k))) ++k;
        if (at(k) == '.') {
          ++k;
          while (is_digit(at(k))) ++k;
        }
        return emit_as_written(TokenKind::Number, b, k);
      }
    }
    // A lone $ anchors a row pattern at the partition's end.
    if (t_.match_recognize) return emit_as_written(TokenKind::Operator, b, b + 1);
    fail("Unexpected character", b);
  }

  // ?, ?1, :name, :1, @name, @@name where the dialect has them.
  bool placeholder(std::size_t b) {
    const unsigned char c = at(b);
    if (c == '?' && t_.question_placeholders) {
      if (t_.json_operators && (at(b + 1) == '|' || at(b + 1) == '&')) return false;
      std::size_t k = b + 1;
      while (is_digit(at(k))) ++k;
      emit_as_written(TokenKind::Placeholder, b, k);
      return true;
    }
    if (c == ':' && t_.colon_placeholders && (ident_char(b + 1, true) || is_digit(at(b + 1)))) {
      emit_as_written(TokenKind::Placeholder, b, word_end(b + 1));
      return true;
    }
    if (c == '@' && t_.stage_references &&
        (ident_char(b + 1, true) || at(b + 1) == '~' || at(b + 1) == '%')) {
      // @stage, @~ and @%table, with a dotted name and a /path after it.
      std::size_t k = b + 1;
      for (;;) {
        if (std::size_t w = ident_char(k, false)) {
          k += w;
        } else if (at(k) == '~' || at(k) == '%' || at(k) == '/' || (at(k) == '.' && k > b + 1) ||
                   (at(k) == '-' && k > b + 1 && ident_char(k + 1, false))) {
          ++k;
        } else {
          break;
        }
      }
      emit_as_written(TokenKind::Placeholder, b, k);
      return true;
    }
    if (c == '@' && t_.at_placeholders) {
      const std::size_t name = at(b + 1) == '@' ? b + 2 : b + 1;
      if (ident_char(name, true)) {
        std::size_t end = word_end(name);
        // @@GLOBAL.sql_mode, @@session.autocommit: a system variable's scope
        // and name are one token.
        if (name == b + 2 && at(end) == '.' && ident_char(end + 1, true)) end = word_end(end + 1);
        emit_as_written(TokenKind::Placeholder, b, end);
        return true;
      }
    }
    return false;
  }

  // Length of the operator at `b`, longest match first; 0 when none.
  std::size_t operator_length(std::size_t b) const {
    const unsigned char c = at(b);
    if (t_.operator_runs && is_operator_run_char(c, t_.backquote_identifiers))
      return operator_run(b);
    const std::string_view rest = s_.substr(b, 4);
    for (const std::uint8_t index : kOperatorsByFirstByte[c]) {
      if (index == 0xFF) break;
      const OperatorEntry& op = kOperators[index];
      if (op.flag && !(t_.*op.flag)) continue;
      if (rest.starts_with(op.text)) return op.text.size();
    }
    if (is_plain_operator(c)) return 1;
    if ((c == '@' || c == '#') && t_.pg_operators) return 1;
    if (c == '?' && t_.json_operators) return 1;
    return 0;
  }

  // The longest run of operator characters at `b` (see
  // DialectTraits::operator_runs).
  std::size_t operator_run(std::size_t b) const {
    std::size_t e = b + 1;
    bool any_sign_ender = lets_run_end_in_sign(at(b));
    while (e < s_.size() && is_operator_run_char(at(e), t_.backquote_identifiers)) {
      if ((at(e) == '-' && at(e + 1) == '-') || (at(e) == '/' && at(e + 1) == '*')) break;
      any_sign_ender = any_sign_ender || lets_run_end_in_sign(at(e));
      ++e;
    }
    if (!any_sign_ender) {
      while (e - b > 1 && (at(e - 1) == '+' || at(e - 1) == '-')) --e;
    }
    return e - b;
  }

  std::string_view s_;
  const DialectTraits& t_;
  std::size_t i_ = 0;
  TokenList list_;
  std::vector<Token>& out_;
  std::optional<TokenizeError> error_;
};

}  // namespace

std::variant<TokenList, TokenizeError> tokenize(std::string_view sql,
                                                const ParserDialect& dialect) {
  return Tokenizer(sql, dialect.traits()).run();
}

}  // namespace dururo::sql
