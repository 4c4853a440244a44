#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "vorn/rewrite/splice.h"

namespace dururo::vorn {
namespace {

RewriteEdit edit(std::string_view text, std::uint64_t start, std::uint64_t end,
                 std::string replacement) {
  return RewriteEdit{std::string(text.substr(start, end - start)), std::move(replacement), start,
                     end, MarkerKind::Grad};
}

TEST(SpliceEdits, ReplacesEachRangeWhateverTheListOrder) {
  const std::string_view text = "SELECT grad(x * x, x) AS d, jvp(x, x, t) FROM s";
  ASSERT_EQ(text.size(), 47u);
  const std::string expected = "SELECT (x + x) AS d, (t) FROM s";
  EXPECT_EQ(splice_edits(text, {edit(text, 7, 21, "(x + x)"), edit(text, 28, 40, "(t)")}),
            expected);
  EXPECT_EQ(splice_edits(text, {edit(text, 28, 40, "(t)"), edit(text, 7, 21, "(x + x)")}),
            expected);
}

TEST(SpliceEdits, EdgesOfTheTextTouchingRangesAndBytesKept) {
  // A range at the very start and one at the very end, touching a third;
  // multi-byte characters, comments, line ends and case in between stay.
  const std::string_view text = "grad(a)\xC3\xA9 -- Note\r\ngrad(b)jvp(c)";
  const auto first_end = std::string_view("grad(a)").size();
  const auto second = text.find("grad(b)");
  const auto third = text.find("jvp(c)");
  std::vector<RewriteEdit> edits = {
      edit(text, 0, first_end, "(1.0)"),
      edit(text, second, third, "(a much longer replacement)"),
      edit(text, third, text.size(), ""),
  };
  EXPECT_EQ(splice_edits(text, std::move(edits)),
            "(1.0)\xC3\xA9 -- Note\r\n(a much longer replacement)");
}

TEST(SpliceEdits, EmptyListCopiesAndManyEditsLand) {
  EXPECT_EQ(splice_edits("SELECT 1", {}), "SELECT 1");

  std::string text;
  std::string expected;
  std::vector<RewriteEdit> edits;
  for (int i = 0; i < 30; ++i) {
    const std::string call = "grad(x" + std::to_string(i) + ", x)";
    edits.push_back(RewriteEdit{call, "(" + std::to_string(i) + ")", text.size(),
                                text.size() + call.size(), MarkerKind::Grad});
    text += call + ", ";
    expected += "(" + std::to_string(i) + "), ";
  }
  std::swap(edits[3], edits[17]);  // any order
  EXPECT_EQ(splice_edits(text, std::move(edits)), expected);
}

TEST(SpliceEdits, EditsOutsideTheTextOrOverlappingAreDropped) {
  const std::string_view text = "abcdef";
  std::vector<RewriteEdit> edits;
  edits.push_back(RewriteEdit{"", "X", 4, 99, MarkerKind::Grad});  // past the end
  edits.push_back(RewriteEdit{"", "Y", 3, 2, MarkerKind::Grad});   // reversed
  edits.push_back(RewriteEdit{"", "Z", 1, 3, MarkerKind::Grad});
  edits.push_back(RewriteEdit{"", "W", 2, 4, MarkerKind::Grad});  // overlaps Z
  EXPECT_EQ(splice_edits(text, std::move(edits)), "aZdef");
}

TEST(SortEdits, LargestStartFirstAndStable) {
  std::vector<RewriteEdit> edits = {
      {"", "a", 5, 6, MarkerKind::Grad},
      {"", "b", 9, 10, MarkerKind::Jvp},
      {"", "c", 5, 7, MarkerKind::Grad},
      {"", "d", 0, 1, MarkerKind::Grad},
  };
  sort_edits(edits);
  std::string order;
  for (const RewriteEdit& e : edits) order += e.replacement;
  EXPECT_EQ(order, "bacd");
}

}  // namespace
}  // namespace dururo::vorn
