#include "sql/span.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace dururo::sql {
namespace {

using namespace std::string_view_literals;

TEST(DecodeUtf8, ValidAndInvalidSequences) {
  struct Case {
    std::string_view text;
    char32_t value;
    std::uint32_t width;
  };
  const Case cases[] = {
      {"a", U'a', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xE2\x82\xAC", U'\u20AC', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      // Invalid: each gives its first byte as one character of width 1.
      {"\x80", 0x80, 1},              // lone continuation byte
      {"\xC0\x80", 0xC0, 1},          // overlong
      {"\xE0\x80\x80", 0xE0, 1},      // overlong
      {"\xED\xA0\x80", 0xED, 1},      // surrogate
      {"\xF4\x90\x80\x80", 0xF4, 1},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0xF5, 1},
      {"\xFF", 0xFF, 1},
      {"\xE2\x82", 0xE2, 1},   // truncated at the end of the text
      {"\xE2\x82(", 0xE2, 1},  // continuation replaced by ASCII
  };
  for (const Case& c : cases) {
    const Utf8Char got = decode_utf8(c.text, 0);
    EXPECT_EQ(got.value, c.value) << testing::PrintToString(c.text);
    EXPECT_EQ(got.width, c.width) << testing::PrintToString(c.text);
  }
  EXPECT_EQ(decode_utf8("ab", 2).width, 0u);
  // A sequence cut off by the end of the view is not read beyond it.
  EXPECT_EQ(decode_utf8(std::string_view("\xC3\xA9", 1), 0).width, 1u);
}

TEST(LocationToOffset, CountsCharactersAndLineFeedsOnly) {
  struct Case {
    std::string_view text;
    SourcePosition at;
    std::optional<std::uint64_t> offset;
  };
  const Case cases[] = {
      {"SELECT grad(x, x) FROM t", {1, 8}, 7},
      {"SELECT 'é', grad(x, x)", {1, 13}, 13},          // é is one column, two bytes
      {"SELECT 1;\r\nSELECT grad(x, x)", {1, 10}, 9},   // the carriage return
      {"SELECT 1;\r\nSELECT grad(x, x)", {1, 11}, 10},  // the line feed
      {"SELECT 1;\r\nSELECT grad(x, x)", {2, 1}, 11},
      {"SELECT 1;\r\nSELECT grad(x, x)", {2, 8}, 18},
      {"SELECT\tgrad(x, x)", {1, 8}, 7},  // a tab is one column
      {"", {1, 1}, 0},
      {"ab", {1, 3}, 2},  // one past the end
      {"ab", {1, 4}, std::nullopt},
      {"ab", {2, 1}, std::nullopt},
      {"a\rb", {2, 1}, std::nullopt},  // a lone carriage return starts no line
      {"ab\n", {2, 1}, 3},
      {"ab\ncd", {1, 4}, std::nullopt},  // beyond the line feed of line 1
      {"ab\ncd", {2, 2}, 4},
      {"ab", {0, 1}, std::nullopt},
      {"ab", {1, 0}, std::nullopt},
      {"\xFF\xFE"
       "a",
       {1, 3},
       2},  // invalid bytes are one column each
      {"\xF0\x9F\x98\x80x", {1, 2}, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(location_to_offset(c.text, c.at), c.offset)
        << testing::PrintToString(c.text) << " at " << c.at.line << ":" << c.at.column;
  }
}

TEST(SourceSpan, UnitedCoversBothAndIgnoresUnknownSides) {
  const SourceSpan a{{1, 5}, {1, 9}};
  const SourceSpan b{{2, 1}, {2, 4}};
  EXPECT_EQ(a.united(b), (SourceSpan{{1, 5}, {2, 4}}));
  EXPECT_EQ(b.united(a), (SourceSpan{{1, 5}, {2, 4}}));
  EXPECT_EQ(a.united(SourceSpan{}), a);
  EXPECT_EQ(SourceSpan{}.united(a), a);
  // A span knowing only its start still widens the start.
  EXPECT_EQ(a.united(SourceSpan{{1, 2}, {}}), (SourceSpan{{1, 2}, {1, 9}}));
  EXPECT_TRUE(a.complete());
  EXPECT_FALSE((SourceSpan{{1, 2}, {}}).complete());
}

}  // namespace
}  // namespace dururo::sql
