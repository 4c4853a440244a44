// Statement parse and print throughput on the TPC-H and TPC-DS corpus.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "sql/dialect.h"
#include "sql/parser.h"
#include "sql/printer.h"
#include "tests/support/corpus.h"

namespace {

using namespace dururo::sql;

// The corpus queries as one text, statements separated by ";\n".
std::string corpus_text() {
  std::string text;
  for (const std::string& sql : dururo::testing::load_corpus_texts()) (text += sql) += ";\n";
  return text;
}

const std::string& corpus() {
  static const std::string text = corpus_text();
  return text;
}

void BM_ParseStatements(benchmark::State& state) {
  const std::string& text = corpus();
  ParserDialect dialect(dialect_traits(DialectId::Generic));
  for (auto _ : state) {
    auto result = parse_statements(text, dialect);
    if (std::holds_alternative<ParseError>(result)) {
      state.SkipWithError(std::get<ParseError>(result).to_text().c_str());
      return;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseStatements);

void BM_PrintStatements(benchmark::State& state) {
  ParserDialect dialect(dialect_traits(DialectId::Generic));
  auto result = parse_statements(corpus(), dialect);
  if (std::holds_alternative<ParseError>(result)) {
    state.SkipWithError(std::get<ParseError>(result).to_text().c_str());
    return;
  }
  const auto& statements = std::get<0>(result);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    for (const SqlStatement& s : statements) {
      out += render_sql(s, dialect);
      out += "; ";
    }
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  // Throughput in printed bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PrintStatements);

}  // namespace

BENCHMARK_MAIN();
