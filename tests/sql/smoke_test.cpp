/*
 * Checks that an expression built from a plain column reports that type.
 */
#include <gtest/gtest.h>

#include "sql/ast.h"

TEST(Smoke, BuildsAnExpression) {
  auto e = dururo::sql::make_expr(dururo::sql::PlainColumn{{"x"}});
  EXPECT_TRUE(e->is<dururo::sql::PlainColumn>());
}
