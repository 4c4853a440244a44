#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "vorn/rewrite/prescan.h"

namespace dururo::vorn {
namespace {

using namespace std::string_view_literals;

TEST(HasMarkerCall, AnswersByWordStartAndFollowingParenthesis) {
  struct Case {
    std::string_view sql;
    bool expected;
  };
  const Case cases[] = {
      {"SELECT grad(x * x, x) FROM t", true},
      {"select GRAD (x, x)", true},
      {"Grad/*c*/(x, x)", true},
      {"grad -- note\n(x, x)", true},
      {"grad /* a /* b */ c */ (x, x)", true},
      {"jvp(a, a, 1)", true},
      {"\xC3\xA9grad(x, x)", true},  // 'é' is no name character
      {"$grad(x, x)", true},
      {"grad(", true},
      {"SELECT 'grad(' AS s", true},  // strings and comments are not tracked
      {"-- grad(x)", true},
      {"jvp(a, a, 1) + grad(x, x)", true},
      {"my_grad(x) + grad(x, x)", true},  // only a later occurrence counts
      {"t.grad(x, x)", false},
      {"my_grad(x)", false},
      {"xgrad(x)", false},
      {"2grad(x)", false},
      {"gradient(x)", false},
      {"grad_x(1)", false},
      {"jvp2(1)", false},
      {"grad", false},
      {"grad   ", false},
      {"grad --(x)", false},
      {"grad /* (x)", false},
      {"grad /* a /* b */ (x)", false},
      {"grad # c\n(x, x)", false},
      {"grad\v(x)", false},
      {"grad\xC2\xA0(x)", false},  // no-break space is not blank
      {"\"grad\"(x, x)", false},
      {"", false},
      {"SELECT 1 FROM t", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(has_marker_call(c.sql), c.expected) << testing::PrintToString(std::string(c.sql));
  }
}

TEST(SkipBlanksAndComments, StopsAtFirstSignificantByte) {
  struct Case {
    std::string_view text;
    std::size_t from;
    std::size_t expected;
  };
  const Case cases[] = {
      {"x  \t\r\n\f(", 1, 7},
      {"x/* a /* b */ c */(", 1, 18},
      {"x -- c\n (", 1, 8},
      {"x -- c", 1, 6},       // line comment to the end of the text
      {"x /* a", 1, 6},       // unterminated block comment
      {"x /* /* */", 1, 10},  // unterminated nested comment
      {"x /", 1, 2},          // a lone last byte stops the scan
      {"x -", 1, 2},
      {"x/**/", 1, 5},
      {"x", 1, 1},
      {"x", 5, 5},
      {"x\v(", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(skip_blanks_and_comments(c.text, c.from), c.expected)
        << testing::PrintToString(std::string(c.text));
  }
}

}  // namespace
}  // namespace dururo::vorn
