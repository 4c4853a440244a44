#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "sql/dialect.h"
#include "sql/keywords.h"
#include "sql/token.h"
#include "tests/support/corpus.h"

namespace dururo::sql {
namespace {

ParserDialect dialect(std::string_view name) {
  auto d = dialect_for_name(name);
  if (!d) ADD_FAILURE() << "no dialect " << name;
  return d ? *d : ParserDialect(dialect_traits(DialectId::Generic));
}

TokenList tokens_of(std::string_view sql, std::string_view dialect_name) {
  auto result = tokenize(sql, dialect(dialect_name));
  if (auto* err = std::get_if<TokenizeError>(&result)) {
    ADD_FAILURE() << dialect_name << ": " << sql << " -> " << err->to_text();
    return TokenList(sql);
  }
  return std::get<0>(std::move(result));
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text between two tokens (or before the first, or after the last)
// without the whitespace around it: the comments there, if any.
std::string_view comment_between(std::string_view source, std::size_t from, std::size_t to) {
  std::string_view gap = source.substr(from, to - from);
  while (!gap.empty() && is_blank(gap.front())) gap.remove_prefix(1);
  while (!gap.empty() && is_blank(gap.back())) gap.remove_suffix(1);
  return gap;
}

const char* form_code(StringForm f) {
  switch (f) {
    case StringForm::Single:
      return "";
    case StringForm::Double:
      return "D";
    case StringForm::National:
      return "N";
    case StringForm::Escaped:
      return "E";
    case StringForm::Unicode:
      return "U";
    case StringForm::Hex:
      return "X";
    case StringForm::Bit:
      return "B";
    case StringForm::Byte:
      return "BY";
    case StringForm::Raw:
      return "R";
    case StringForm::TripleSingle:
      return "T";
    case StringForm::TripleDouble:
      return "TD";
    case StringForm::DollarQuoted:
      return "$";
  }
  return "?";
}

// A compact picture of the tokens and of the comments between them:
//   word   "name"/`name`/[name]   #number   FORM'string'   ?placeholder
//   o:operator   c:comments   and punctuation as itself.
std::string picture(const TokenList& tokens) {
  std::string out;
  std::size_t done = 0;
  const auto add = [&](std::string_view item) {
    if (!out.empty()) out += ' ';
    out += item;
  };
  for (std::size_t i = 0; i <= tokens.size(); ++i) {
    const std::size_t next = i < tokens.size() ? tokens[i].offset : tokens.source().size();
    if (std::string_view c = comment_between(tokens.source(), done, next); !c.empty())
      add("c:" + std::string(c));
    if (i == tokens.size()) break;
    const Token& t = tokens[i];
    done = t.end();
    const std::string text(tokens.text(t));
    std::string item;
    switch (t.kind) {
      case TokenKind::Word:
        item = text;
        break;
      case TokenKind::QuotedIdentifier:
        switch (t.quote()) {
          case QuoteMark::Backquote:
            item = "`" + text + "`";
            break;
          case QuoteMark::Bracket:
            item = "[" + text + "]";
            break;
          default:
            item = "\"" + text + "\"";
            break;
        }
        break;
      case TokenKind::Number:
        item = "#" + text;
        break;
      case TokenKind::String:
        item =
            std::string(form_code(t.string_form())) + std::string(tokens.tag(t)) + "'" + text + "'";
        break;
      case TokenKind::Placeholder:
        item = "?" + text;
        break;
      case TokenKind::Operator:
        item = "o:" + text;
        break;
      default:
        item = text;
        break;
    }
    add(item);
  }
  return out;
}

// A string view of a literal that may hold NUL bytes.
template <std::size_t N>
constexpr std::string_view sv(const char (&text)[N]) {
  return std::string_view(text, N - 1);
}

struct TableCase {
  const char* dialect;
  std::string_view sql;
  std::string_view expected;
};

void check_cases(const std::vector<TableCase>& cases) {
  for (const TableCase& c : cases) {
    EXPECT_EQ(picture(tokens_of(c.sql, c.dialect)), c.expected) << c.dialect << ": " << c.sql;
  }
}

TEST(Tokenizer, KeywordIdsIgnoreCaseAndRejectNearMisses) {
  for (std::size_t id = 1; id < kKeywordCount; ++id) {
    const std::string upper(kKeywords[id]);
    std::string lower = upper, mixed = upper;
    for (std::size_t i = 0; i < upper.size(); ++i) {
      if (upper[i] >= 'A' && upper[i] <= 'Z') {
        lower[i] = static_cast<char>(upper[i] + 32);
        if (i % 2 == 1) mixed[i] = lower[i];
      }
    }
    for (const std::string& w : {upper, lower, mixed}) EXPECT_EQ(lookup_keyword(w), id) << w;
    // One byte more, one fewer, or one changed is another word.
    for (const std::string& w :
         {upper + "S", upper + "_", upper + "1", "_" + upper, upper.substr(0, upper.size() - 1),
          upper + "\xC3\xA9", upper.substr(0, upper.size() - 1) + "1"}) {
      const std::uint16_t found = lookup_keyword(w);
      EXPECT_TRUE(found == 0 || kKeywords[found] == w) << w;
    }
  }
  for (std::string_view w : {"", "x", "sr_customer_sk", "SELECTSELECTSELECTSELECT", "\xC3\xA9"})
    EXPECT_EQ(lookup_keyword(w), 0) << w;
}

// Words and runs of white space of every length up to a few blocks, inside
// the text and at its end: each word is one token of its own bytes.
TEST(Tokenizer, WordsAndBlanksOfAnyLength) {
  const std::string blanks = " \t\n\r\f\v";
  for (std::size_t n = 1; n <= 40; ++n) {
    std::string word, gap;
    for (std::size_t i = 0; i < n; ++i) {
      word += "aZ_9"[i % 4];
      gap += blanks[i % blanks.size()];
    }
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {word, {word}},
        {gap + word, {word}},
        {word + gap + "(" + word + ")" + gap, {word, word}},
        {word + "\xC3\xA9" + gap + word + "$", {word + "\xC3\xA9", word + "$"}},
    };
    for (const auto& [sql, expected] : cases) {
      const TokenList tokens = tokens_of(sql, "mysql");
      std::vector<std::string> words;
      for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind == TokenKind::Word) words.emplace_back(tokens.text(tokens[i]));
      EXPECT_EQ(words, expected) << sql;
    }
  }
}

TEST(Tokenizer, QuotedIdentifiers) {
  check_cases({
      {"generic", R"("a b" "x""y" `c`)", R"("a b" "x"y" `c`)"},
      {"postgres", R"("(")", R"("(")"},
      {"mysql", "`a``b` `(`", "`a`b` `(`"},
      {"bigquery", "`proj.ds.t`", "`proj.ds.t`"},
      {"hive", "`x`", "`x`"},
      {"spark", "`x`", "`x`"},
      {"databricks", "`x`", "`x`"},
      {"clickhouse", "`x` \"y\"", "`x` \"y\""},
      {"mssql", "[a]]b] [order] \"c\"", "[a]b] [order] \"c\""},
      {"sqlite", "[a b] `c` \"d\"", "[a b] `c` \"d\""},
      // Brackets are subscripts elsewhere; backquotes are no quote mark.
      {"postgres", "a[1]", "a [ #1 ]"},
      {"snowflake", "\"\xC3\xA9\"", "\"\xC3\xA9\""},
  });
}

TEST(Tokenizer, Strings) {
  check_cases({
      {"generic", "'it''s' N'n' X'1F' B'101'", "'it's' N'n' X'1F' B'101'"},
      {"generic", "'a\\nb'", "'a\\nb'"},  // no backslash escapes in plain strings
      {"postgres", "E'a\\nb\\'c\\x41\\u00e9' e'\\\\'", "E'a\nb'cA\xC3\xA9' E'\\'"},
      {"postgres", "U&'d\\0061t' u&'x'", "U'd\\0061t' U'x'"},
      {"postgres", "$$a'b$$ $fn$ $$ ( $fn$", "$'a'b' $fn' $$ ( '"},
      {"postgres", "\"s\"", "\"s\""},
      {"snowflake", "$$x$$", "$'x'"},
      {"clickhouse", "$h$x$h$ 'a\\tb\\x41'", "$h'x' 'a\tbA'"},
      {"mysql", "'a\\'b' \"c\"\"d\" 'x\\%y\\_z' '\\0\\Z'",
       sv("'a'b' D'c\"d' 'x\\%y\\_z' '\0\x1a'")},
      {"mysql", "'\\x41'", "'x41'"},  // MySQL drops the backslash of an unknown escape
      {"mysql", "N'a' _utf8mb4'b'", "N'a' _utf8mb4 'b'"},
      {"bigquery", "'''a'b''' \"\"\"c\"d\"\"\" \"e\"", "T'a'b' TD'c\"d' D'e'"},
      {"bigquery", "r'\\d+' R\"\\n\" b'\\x00ab' rb'\\x' BR\"y\"",
       sv("Rr'\\d+' RR'\\n' BYb'\0ab' Rrb'\\x' RBR'y'")},
      {"bigquery", "'\\u00e9\\U0001F600\\101'",
       "'\xC3\xA9\xF0\x9F\x98\x80"
       "A'"},
      {"bigquery", "r'a\\'b'", "Rr'a\\'b'"},  // a raw string keeps the backslash
      {"spark", "'a\\tb' \"c\" r'\\t'", "'a\tb' D'c' Rr'\\t'"},
      {"hive", "\"x\\\"y\"", "D'x\"y'"},
      {"mssql", "N'x' 'a\\b'", "N'x' 'a\\b'"},
      // A parenthesis inside a string or identifier belongs to it.
      {"generic", "f(')', \")\")", "f ( ')' , \")\" )"},
  });
}

TEST(Tokenizer, Comments) {
  check_cases({
      {"generic", "a -- x (\nb", "a c:-- x ( b"},
      {"generic", "a /* x /* y */ z */ b", "a c:/* x /* y */ z */ b"},
      {"mysql", "a /* x /* y */ b", "a c:/* x /* y */ b"},  // no nesting
      {"mysql", "a # x\nb", "a c:# x b"},
      {"bigquery", "a # x\nb", "a c:# x b"},
      {"clickhouse", "a # x\nb // y", "a c:# x b c:// y"},
      {"snowflake", "a // x\nb", "a c:// x b"},
      {"snowflake", "a /* /* */ b", "a c:/* /* */ b"},
      {"teradata", "a /* /* */ */ b", "a c:/* /* */ */ b"},
      {"postgres", "a # b", "a o:# b"},  // bitwise xor
      {"mssql", "select #tmp, @v, @@rowcount from #t", "select #tmp , ?@v , ?@@rowcount from #t"},
      {"generic", "a--", "a c:--"},
  });
}

TEST(Tokenizer, Numbers) {
  check_cases({
      {"generic", "1 1.5 .5 1. 1e10 1.5E-3 2e 0x1F", "#1 #1.5 #.5 #1. #1e10 #1.5E-3 #2 e #0x1F"},
      {"generic", "t.1 f(x).5 a .5", "t . #1 f ( x ) . #5 a #.5"},
      {"generic", "1_000", "#1 _000"},
      {"duckdb", "1_000 1__0 0x1F", "#1_000 #1 __0 #0x1F"},
      {"clickhouse", "1_000_000", "#1_000_000"},
      {"hive", "1L 2S 3Y 1.5BD 2D 3f 1x", "#1L #2S #3Y #1.5BD #2D #3f 1x"},
      {"spark", "10L 1Lx", "#10L 1Lx"},
      {"mysql", "1abc 1e5 1.5a 0x1F", "1abc #1e5 #1.5 a #0x1F"},
      {"postgres", "1abc", "#1 abc"},
      {"postgres", "0b101 0O17 0x_1F 0o_1_755 0b2 0o8",
       "#0b101 #0O17 #0x_1F #0o_1_755 #0 b2 #0 o8"},
      {"generic", "0b101 0o17", "#0 b101 #0 o17"},
      {"oracle", "0x1F", "#0 x1F"},
  });
}

TEST(Tokenizer, Placeholders) {
  check_cases({
      {"generic", "? ?1 $1", "?? ??1 ?$1"},
      {"postgres", "$1 + $23", "?$1 o:+ ?$23"},
      {"sqlite", "?5 :name @v $x", "??5 ?:name ?@v ?$x"},
      {"oracle", ":1 :name := x", "?:1 ?:name o::= x"},
      // A system variable's scope belongs to it.
      {"mysql", "@v @@global.x @@x.", "?@v ?@@global.x ?@@x ."},
      {"bigquery", "@param", "?@param"},
      {"snowflake", "$1 a:b", "?$1 a o:: b"},
      {"postgres", "x::int", "x o::: int"},  // a cast, not a placeholder
  });
}

TEST(Tokenizer, Operators) {
  check_cases({
      {"postgres", "a->>'k' #>> b #> c -> d @> e <@ f ?| g ?& h",
       "a o:->> 'k' o:#>> b o:#> c o:-> d o:@> e o:<@ f o:?| g o:?& h"},
      {"postgres", "a !~* b ~~ c |/ d ||/ e <-> f #- g",
       "a o:!~* b o:~~ c o:|/ d o:||/ e o:<-> f o:#- g"},
      {"postgres", "a<>b!=c<=d>=e<<f>>g||h", "a o:<> b o:!= c o:<= d o:>= e o:<< f o:>> g o:|| h"},
      {"mysql", "a <=> b, c->>'$.x', d := 1, e DIV f",
       "a o:<=> b , c o:->> '$.x' , d o::= #1 , e DIV f"},
      {"postgres", "a <=> b", "a o:<=> b"},
      {"sqlite", "a <=> b", "a o:<= o:> b"},
      {"duckdb", "a // b ** c", "a o:// b o:** c"},
      {"generic", "a // b", "a o:/ o:/ b"},
      {"generic", "f(a => 1) ;", "f ( a o:=> #1 ) ;"},
      {"generic", "a-1*-b%2", "a o:- #1 o:* o:- b o:% #2"},
      {"clickhouse", "a == b", "a o:== b"},
      {"snowflake", "{a: 1}", "{ a o:: #1 }"},
  });
}

// PostgreSQL reads any run of operator characters as one operator, except
// that a run may end in + or - only when it holds one of ~ ! @ # % ^ & | ` ?,
// and that a comment start ends the run.
TEST(Tokenizer, PostgresOperatorRuns) {
  check_cases({
      {"postgres", "a -|- b &< c |>> d &&e <<| f", "a o:-|- b o:&< c o:|>> d o:&& e o:<<| f"},
      {"postgres", "a*-b <-1 >=+2 =-c", "a o:* o:- b o:< o:- #1 o:>= o:+ #2 o:= o:- c"},
      {"postgres", "@-@ a @-b ?-|c", "o:@-@ a o:@- b ?? o:-| c"},
      {"postgres", "a +-- note\n b </* c */ d", "a o:+ c:-- note b o:< c:/* c */ d"},
      {"postgres", "a*/*c*/-b", "a o:* c:/*c*/ o:- b"},
      {"generic", "a <-> b -|- c", "a o:<-> b o:- o:| o:- c"},
  });
}

TEST(Tokenizer, WordsTakeNonAsciiLettersAndDialectSymbols) {
  check_cases({
      {"generic", "\xC3\xA9t\xC3\xA9 + \xE6\x97\xA5\xE6\x9C\xAC",
       "\xC3\xA9t\xC3\xA9 o:+ \xE6\x97\xA5\xE6\x9C\xAC"},
      {"postgres", "a$b", "a$b"},
      {"mssql", "a@b a#b", "a@b a#b"},
  });
}

TEST(Tokenizer, SpansFollowThePositionRule) {
  struct Case {
    std::string_view sql;
    std::string_view text;  // the token looked for (first occurrence)
    SourceSpan span;
  };
  const Case cases[] = {
      {"SELECT grad(x, x) FROM t", "grad", {{1, 8}, {1, 12}}},
      {"SELECT grad(x, x) FROM t", ")", {{1, 17}, {1, 18}}},
      {"SELECT 'é', grad(x, x)", "grad", {{1, 13}, {1, 17}}},
      {"SELECT 'é', grad(x, x)", ")", {{1, 22}, {1, 23}}},
      {"SELECT 1;\r\nSELECT grad(x, x)", "grad", {{2, 8}, {2, 12}}},
      {"SELECT\tgrad(x, x)", "grad", {{1, 8}, {1, 12}}},
      {"\xEF\xBB\xBFSELECT grad(x, x)", "grad", {{1, 9}, {1, 13}}},  // a BOM is one column
      {"a /* x\ny */ b", "b", {{2, 6}, {2, 7}}},
      {"'a\nb' c", "a\nb", {{1, 1}, {2, 3}}},
      {"a\n", "a", {{1, 1}, {1, 2}}},
  };
  for (const Case& c : cases) {
    bool found = false;
    const TokenList tokens = tokens_of(c.sql, "generic");
    PositionFinder positions(c.sql);
    for (const Token& t : tokens.tokens()) {
      if (tokens.text(t) != c.text) continue;
      EXPECT_EQ((SourceSpan{positions.at(t.offset), positions.at(t.end())}), c.span)
          << c.sql << " / " << c.text;
      found = true;
      break;
    }
    EXPECT_TRUE(found) << c.sql << " / " << c.text;
  }
  EXPECT_EQ(tokens_of("", "generic").size(), 0u);
  EXPECT_EQ(tokens_of(" -- only a comment\n /* and another */ ", "generic").size(), 0u);
}

// A byte-order mark that starts the text is blank space; elsewhere U+FEFF is
// a character like any other, here of a word.
TEST(Tokenizer, ByteOrderMarkAtTheStartIsBlank) {
  const std::string_view sql = "\xEF\xBB\xBFSELECT \xEF\xBB\xBFx";
  const TokenList tokens = tokens_of(sql, "generic");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].offset, 3u);
  EXPECT_EQ(tokens.text(tokens[0]), "SELECT");
  EXPECT_EQ(tokens.text(tokens[1]), "\xEF\xBB\xBFx");
  EXPECT_EQ(tokens_of("\xEF\xBB\xBF", "generic").size(), 0u);
}

TEST(Tokenizer, ParenthesesInCommentsAndStringsAreNotParenTokens) {
  const TokenList tokens = tokens_of("grad /* ( */ ( x, ')' )", "generic");
  std::vector<std::uint32_t> parens;
  for (const Token& t : tokens.tokens()) {
    if (t.kind == TokenKind::LParen || t.kind == TokenKind::RParen) parens.push_back(t.offset);
  }
  EXPECT_EQ(parens, (std::vector<std::uint32_t>{13, 22}));
}

TEST(Tokenizer, Errors) {
  struct Case {
    const char* dialect;
    std::string_view sql;
    std::string_view text;
  };
  const Case cases[] = {
      {"generic", "SELECT 'abc", "Unterminated string literal at Line: 1, Column: 8"},
      {"generic", "a\n  'it''", "Unterminated string literal at Line: 2, Column: 3"},
      {"mysql", "'a\\'", "Unterminated string literal at Line: 1, Column: 1"},
      {"mysql", "'a\\", "Unterminated string literal at Line: 1, Column: 1"},
      {"bigquery", "x '''a''", "Unterminated string literal at Line: 1, Column: 3"},
      {"generic", "E'x", "Unterminated string literal at Line: 1, Column: 1"},
      {"generic", "é \"ab", "Unterminated quoted identifier at Line: 1, Column: 3"},
      {"mysql", "`a``", "Unterminated quoted identifier at Line: 1, Column: 1"},
      {"mssql", "x [a]]", "Unterminated quoted identifier at Line: 1, Column: 3"},
      {"generic", "a /* b", "Unterminated block comment at Line: 1, Column: 3"},
      {"generic", "a /* /* b */", "Unterminated block comment at Line: 1, Column: 3"},
      {"generic", "a /*/", "Unterminated block comment at Line: 1, Column: 3"},
      {"postgres", "x $t$ abc $T$", "Unterminated dollar-quoted string at Line: 1, Column: 3"},
      {"generic", "a \\ b", "Unexpected character at Line: 1, Column: 3"},
      {"generic", "a \xFF b", "Unexpected character at Line: 1, Column: 3"},
      {"generic", sv("a \0"), "Unexpected character at Line: 1, Column: 3"},
      {"generic", "a\xC3\xA9\xC3", "Unexpected character at Line: 1, Column: 3"},
      {"mysql", "a $ b", "Unexpected character at Line: 1, Column: 3"},
      {"ansi", "a # b", "Unexpected character at Line: 1, Column: 3"},
      {"bigquery", "x '\\uD800'", "Invalid escape sequence at Line: 1, Column: 3"},
      {"spark", "'\\u12'", "Invalid escape sequence at Line: 1, Column: 1"},
  };
  for (const Case& c : cases) {
    auto result = tokenize(c.sql, dialect(c.dialect));
    auto* err = std::get_if<TokenizeError>(&result);
    ASSERT_NE(err, nullptr) << c.dialect << ": " << c.sql;
    EXPECT_EQ(err->to_text(), c.text) << c.dialect << ": " << c.sql;
  }
  EXPECT_EQ((TokenizeError{"boom", {}}).to_text(), "boom");
}

TEST(Tokenizer, InvalidBytesInsideStringsAndCommentsAreKept) {
  const std::string_view sql = sv("'\xFF\0' /* \xC3 */ -- \xE2\x82\n\"\xFE\"");
  const TokenList tokens = tokens_of(sql, "generic");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens.text(tokens[0]), sv("\xFF\0"));
  EXPECT_EQ(picture(tokens), sv("'\xFF\0' c:/* \xC3 */ -- \xE2\x82 \"\xFE\""));
  EXPECT_EQ(tokens.text(tokens[1]), "\xFE");
  PositionFinder positions(sql);
  EXPECT_EQ(positions.at(tokens[1].offset), (SourcePosition{2, 1}));
  EXPECT_EQ(positions.at(tokens[1].end()), (SourcePosition{2, 4}));
}

// Tokens come in order without overlap; what lies between them is only
// whitespace and comments (it tokenizes to nothing); words carry their
// keyword id; every other token's text is its bytes.
void check_coverage(std::string_view sql, const ParserDialect& d) {
  auto result = tokenize(sql, d);
  if (std::holds_alternative<TokenizeError>(result)) return;
  const TokenList& tokens = std::get<0>(result);
  std::size_t done = 0;
  for (std::size_t i = 0; i <= tokens.size(); ++i) {
    const std::size_t next = i < tokens.size() ? tokens[i].offset : sql.size();
    ASSERT_LE(done, next) << d.name() << ": " << sql;
    if (next > done) {
      auto gap = tokenize(sql.substr(done, next - done), d);
      ASSERT_TRUE(std::holds_alternative<TokenList>(gap)) << d.name() << ": " << sql;
      ASSERT_EQ(std::get<TokenList>(gap).size(), 0u) << d.name() << ": " << sql;
    }
    if (i == tokens.size()) break;
    const Token& t = tokens[i];
    ASSERT_GT(t.length, 0u);
    ASSERT_LE(t.end(), sql.size());
    const std::string_view written = sql.substr(t.offset, t.length);
    if (t.kind != TokenKind::String && t.kind != TokenKind::QuotedIdentifier) {
      ASSERT_EQ(tokens.text(t), written);
    }
    ASSERT_EQ(t.keyword, t.kind == TokenKind::Word ? lookup_keyword(written) : 0);
    done = t.end();
  }
}

TEST(Tokenizer, CorpusTokensCoverTheTextUnderEveryDialect) {
  std::vector<std::string> texts = dururo::testing::load_corpus_texts();
  if (texts.empty()) GTEST_SKIP() << "corpus not found";
  texts.push_back("SELECT 'é', \"ü\"\r\n\tFROM t -- ( x\n/* ) */ WHERE a->>'k' = $1");
  for (int i = 0; i <= static_cast<int>(DialectId::ClickHouse); ++i) {
    const ParserDialect d(dialect_traits(static_cast<DialectId>(i)));
    for (const std::string& sql : texts) {
      check_coverage(sql, d);
      // The corpus is plain SQL: every dialect tokenizes it.
      if (&sql != &texts.back()) {
        ASSERT_TRUE(std::holds_alternative<TokenList>(tokenize(sql, d))) << d.name() << ": " << sql;
      }
    }
  }
}

}  // namespace
}  // namespace dururo::sql
