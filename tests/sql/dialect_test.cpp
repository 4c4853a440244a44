#include "sql/dialect.h"

#include <gtest/gtest.h>

#include <string>

namespace dururo::sql {
namespace {

TEST(DialectForName, AcceptsTheEighteenNamesInAnyCase) {
  struct Case {
    const char* name;
    DialectId id;
  };
  const Case cases[] = {
      {"generic", DialectId::Generic},       {"postgres", DialectId::PostgreSql},
      {"postgresql", DialectId::PostgreSql}, {"ansi", DialectId::Ansi},
      {"snowflake", DialectId::Snowflake},   {"oracle", DialectId::Oracle},
      {"duckdb", DialectId::DuckDb},         {"mysql", DialectId::MySql},
      {"sqlite", DialectId::Sqlite},         {"bigquery", DialectId::BigQuery},
      {"redshift", DialectId::Redshift},     {"hive", DialectId::Hive},
      {"spark", DialectId::Spark},           {"sparksql", DialectId::Spark},
      {"databricks", DialectId::Databricks}, {"mssql", DialectId::MsSql},
      {"teradata", DialectId::Teradata},     {"clickhouse", DialectId::ClickHouse},
  };
  for (const Case& c : cases) {
    std::string upper = c.name;
    for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
    std::string mixed = c.name;
    mixed[0] = upper[0];
    for (const std::string& name : {std::string(c.name), upper, mixed}) {
      auto d = dialect_for_name(name);
      ASSERT_NE(d, nullptr) << name;
      EXPECT_EQ(d->id(), c.id) << name;
      // Both names of a shared dialect give the one record.
      EXPECT_EQ(&d->traits(), &dialect_traits(c.id)) << name;
    }
  }
}

TEST(DialectForName, LowerCasesByTheFullUnicodeMapping) {
  // KELVIN SIGN lower-cases to "k".
  auto spark = dialect_for_name("spar\u212A");
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(spark->id(), DialectId::Spark);
  auto click = dialect_for_name("CLIC\u212AHOUSE");
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->id(), DialectId::ClickHouse);
}

TEST(DialectForName, RefusesEverythingElse) {
  const std::string refused[] = {
      "",
      " mysql",
      "mysql ",
      "MySQLX",
      "datafusion",       // not a parser dialect of its own
      "p\xC3\xB6stgres",  // pöstgres
      "my\xFFsql",        // invalid UTF-8
      "\xE2\x84",         // truncated sequence
      std::string("my\0sql", 6),
      "\xC4\xB0"
      "ansi",  // İ lower-cases to i + combining dot
  };
  for (const std::string& name : refused) {
    EXPECT_EQ(dialect_for_name(name), nullptr) << testing::PrintToString(name);
  }
}

TEST(DialectTraits, RecordsMatchTheirIdsAndNames) {
  for (int i = 0; i <= static_cast<int>(DialectId::ClickHouse); ++i) {
    const auto id = static_cast<DialectId>(i);
    const DialectTraits& t = dialect_traits(id);
    EXPECT_EQ(t.id, id);
    auto again = dialect_for_name(t.name);
    ASSERT_NE(again, nullptr) << t.name;
    EXPECT_EQ(again->id(), id);
  }
}

}  // namespace
}  // namespace dururo::sql
