// The TPC-H and TPC-DS queries of the shared corpus parse under every
// dialect and print back to text that parses to the same tree. (The grammar
// takes every dialect's spelling of the constructs these queries use, LIMIT
// in Oracle and T-SQL included, so no dialect is excused.)
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "statement_test_support.h"

namespace dururo::sql {
namespace {

struct CorpusQuery {
  std::string name;  // "tpch-1", "tpcds-14"
  std::string sql;
};

// The "sql" string of one JSON line, unescaped (the corpus writes only the
// escapes below; \u escapes stand for characters below U+0080 here).
std::optional<std::string> sql_field(const std::string& line) {
  const std::string key = "\"sql\": \"";
  std::size_t i = line.find(key);
  if (i == std::string::npos) return std::nullopt;
  std::string out;
  for (i += key.size(); i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') return out;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= line.size()) return std::nullopt;
    switch (line[i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'u': {
        if (i + 4 >= line.size()) return std::nullopt;
        unsigned value = std::stoul(line.substr(i + 1, 4), nullptr, 16);
        if (value >= 0x80) return std::nullopt;
        out += static_cast<char>(value);
        i += 4;
        break;
      }
      default:
        out += line[i];
        break;  // \" \\ \/
    }
  }
  return std::nullopt;
}

std::vector<CorpusQuery> load_corpus() {
  std::vector<CorpusQuery> out;
  for (const char* file : {"tpch", "tpcds"}) {
    std::ifstream in(std::string(DURURO_CORPUS_DIR) + "/" + file + ".jsonl");
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      auto sql = sql_field(line);
      EXPECT_TRUE(sql) << file << " line " << n;
      if (sql) out.push_back({std::string(file) + "-" + std::to_string(n), std::move(*sql)});
    }
  }
  return out;
}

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
