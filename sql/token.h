// Located tokens: the tokenizer turns a whole text, in one pass, into tokens
// with their source spans, whitespace and comments included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sql/span.h"

namespace dururo::sql {

class ParserDialect;

enum class TokenKind : std::uint8_t {
  Whitespace,
  LineComment,       // -- ... or # ... (text is the whole comment as written)
  BlockComment,      // /* ... */, nested where the dialect nests them
  Word,              // unquoted identifier or keyword, text as written
  QuotedIdentifier,  // text unescaped, `quote` tells the mark
  Number,            // text as written ("1", "1.5e3", ".5", "0x1F", "1_000")
  String,            // text unescaped, `string_form` tells the written form
  Placeholder,       // ?, ?1, $1, :name, @name, text as written
  LParen,            // (
  RParen,            // )
  LBracket,          // [
  RBracket,          // ]
  LBrace,            // {
  RBrace,            // }
  Comma,
  Semicolon,
  Period,
  Operator,  // any other symbol, text as written: + - * / % = <> != <= >= :: || -> ->> ...
};

enum class QuoteMark : std::uint8_t { None, Double, Single, Backquote, Bracket };

// How a string literal was written; the printer writes it back the same way.
enum class StringForm : std::uint8_t {
  Single,        // '...'
  Double,        // "..." in dialects that read it as a string
  National,      // N'...'
  Escaped,       // E'...' (backslash escapes)
  Unicode,       // U&'...'
  Hex,           // X'...'
  Bit,           // B'...'
  Byte,          // b'...' / B"..." (BigQuery bytes)
  Raw,           // r'...' / R"..."
  TripleSingle,  // '''...'''
  TripleDouble,  // """..."""
  DollarQuoted,  // $tag$...$tag$
};

struct Token {
  TokenKind kind = TokenKind::Whitespace;
  std::string text;                             // see TokenKind for what the text holds
  QuoteMark quote = QuoteMark::None;            // QuotedIdentifier only
  StringForm string_form = StringForm::Single;  // String only
  std::string tag;  // dollar-quote tag, or prefix letters of a raw/byte string
};

struct LocatedToken {
  Token token;
  SourceSpan span;  // start: first character; end: just after the last
};

struct TokenizeError {
  std::string message;      // the tokenizer's own message
  SourcePosition position;  // line 0 when unknown
  // "message at Line: L, Column: C" (or the message alone without position).
  std::string to_text() const;
};

// The whole text in one pass; string literals unescaped.
std::variant<std::vector<LocatedToken>, TokenizeError> tokenize_located(
    std::string_view sql, const ParserDialect& dialect);

}  // namespace dururo::sql
