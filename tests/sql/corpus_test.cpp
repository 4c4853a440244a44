// The TPC-H and TPC-DS queries of the shared corpus parse under every
// dialect and print back to text that parses to the same tree. (The grammar
// takes every dialect's spelling of the constructs these queries use, LIMIT
// in Oracle and T-SQL included, so no dialect is excused.)
#include "tests/support/corpus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "statement_test_support.h"

namespace dururo::sql {
namespace {

using dururo::testing::CorpusQuery;
using dururo::testing::load_corpus;

TEST(Corpus, EveryQueryParsesAndRoundTripsInEveryDialect) {
  std::vector<CorpusQuery> corpus = load_corpus();
  if (corpus.empty()) GTEST_SKIP() << "no corpus at " << DURURO_CORPUS_DIR;
  const char* dialects[] = {
      "generic",  "postgres", "duckdb", "ansi",  "snowflake",  "oracle", "mysql",    "sqlite",
      "bigquery", "redshift", "hive",   "spark", "databricks", "mssql",  "teradata", "clickhouse"};
  for (const char* name : dialects) {
    ParserDialect dialect = testing::dialect_named(name);
    int passed = 0;
    for (const CorpusQuery& q : corpus) {
      std::string failure = testing::round_trip_failure(q.sql, dialect);
      EXPECT_EQ(failure, "") << name << " " << q.name;
      if (failure.empty()) ++passed;
    }
    RecordProperty(std::string("passed_") + name, passed);
  }
}

}  // namespace
}  // namespace dururo::sql
