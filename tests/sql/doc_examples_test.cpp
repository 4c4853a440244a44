// The per-dialect collections of query and DML examples taken from each
// dialect's documentation (tests/data/doc_examples/<dialect>.jsonl). Every
// accepted statement must print back to text that parses to the same tree;
// the accepted count per dialect must not fall below its floor.
//
// DURURO_DOC_EXAMPLES_REPORT=1 prints every rejected statement with its error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "statement_test_support.h"
#include "tests/support/corpus.h"

namespace dururo::sql {
namespace {

using dururo::testing::DocExample;
using dururo::testing::load_doc_examples;

const std::string kDir = DURURO_DOC_EXAMPLES_DIR;

// The fewest statements each dialect's collection must have accepted. Raise a
// floor when the grammar accepts more; never lower one to let a change pass.
// One dialect a line, so floors raised side by side merge cleanly.
const std::map<std::string, int, std::less<>> kFloors = {
    // clang-format off
    {"generic", 71},
    {"postgres", 494},
    {"ansi", 92},
    {"snowflake", 110},
    {"oracle", 40},
    {"duckdb", 163},
    {"mysql", 141},
    {"sqlite", 106},
    {"bigquery", 125},
    {"redshift", 125},
    {"hive", 61},
    {"spark", 94},
    {"databricks", 43},
    {"mssql", 131},
    {"teradata", 35},
    {"clickhouse", 110},
    // clang-format on
};

std::vector<std::string> dialect_names() {
  std::vector<std::string> out;
  for (const auto& [name, floor] : kFloors) out.push_back(name);
  return out;
}

bool report_wanted() {
  const char* v = std::getenv("DURURO_DOC_EXAMPLES_REPORT");
  return v != nullptr && *v != '\0' && std::string_view(v) != "0";
}

// Empty when the text parses into modelled statements only, else why not.
std::string rejection(const std::string& text, const ParserDialect& dialect) {
  auto parsed = parse_statements(text, dialect);
  if (auto* err = std::get_if<ParseError>(&parsed)) return err->to_text();
  const auto& statements = std::get<0>(parsed);
  if (statements.empty()) return "no statement";
  for (const SqlStatement& s : statements) {
    if (auto* o = std::get_if<OpaqueStatement>(&s.node)) return "kept as opaque " + o->kind;
  }
  return {};
}

class DocExamples : public ::testing::TestWithParam<std::string> {};

TEST_P(DocExamples, AcceptedStatementsRoundTripAboveTheFloor) {
  const std::string& name = GetParam();
  const std::string path = kDir + "/" + name + ".jsonl";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no examples at " << path;
  std::vector<DocExample> examples = load_doc_examples(path);
  ParserDialect dialect = testing::dialect_named(name);
  const bool report = report_wanted();

  int accepted = 0;
  for (const DocExample& e : examples) {
    const std::string where = path + ":" + std::to_string(e.line);
    EXPECT_EQ(e.dialect, name) << where;
    EXPECT_TRUE(e.kind == "query" || e.kind == "dml") << where << " kind [" << e.kind << "]";
    EXPECT_FALSE(e.sql.empty()) << where;
    EXPECT_TRUE(e.source.starts_with("https://") || e.source.starts_with("http://"))
        << where << " source [" << e.source << "]";
    if (e.sql.empty()) continue;

    std::string why = rejection(e.sql, dialect);
    if (!why.empty()) {
      if (report) std::cout << "REJECTED " << where << ": " << why << "\n" << e.sql << "\n\n";
      continue;
    }
    ++accepted;
    EXPECT_EQ(testing::round_trip_failure(e.sql, dialect), "") << where << "\n" << e.sql;
  }

  const int total = static_cast<int>(examples.size());
  char share[16];
  std::snprintf(share, sizeof share, "%.1f", total == 0 ? 0.0 : 100.0 * accepted / total);
  std::cout << name << ": accepted " << accepted << " of " << total << " (" << share << "%)\n";
  RecordProperty("accepted", accepted);
  RecordProperty("total", total);
  EXPECT_GE(accepted, kFloors.find(name)->second) << name << " accepts fewer examples than before";
}

INSTANTIATE_TEST_SUITE_P(Dialects, DocExamples, ::testing::ValuesIn(dialect_names()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return param.param;
                         });

// Every file in the folder belongs to a known dialect, so none is silently
// left unchecked.
TEST(DocExampleFiles, EveryFileIsADialectCollection) {
  if (!std::filesystem::is_directory(kDir)) GTEST_SKIP() << "no examples at " << kDir;
  for (const auto& entry : std::filesystem::directory_iterator(kDir)) {
    const std::filesystem::path& p = entry.path();
    EXPECT_EQ(p.extension(), ".jsonl") << p;
    EXPECT_TRUE(kFloors.contains(p.stem().string())) << p << " names no dialect";
  }
}

}  // namespace
}  // namespace dururo::sql
