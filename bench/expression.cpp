// Expression parse and print throughput: a fixed table of typical scalar
// expressions, and the select-list items and WHERE conditions cut out of the
// TPC-H and TPC-DS corpus queries (those that parse on their own).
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

const char* const kTypical[] = {
    "x * x + 2 * x * y - y / (x + 1)",
    "sum(l_extendedprice * (1 - l_discount)) / nullif(count(*), 0)",
    "CASE WHEN a > 0 THEN sqrt(a) WHEN a < 0 THEN -sqrt(-a) ELSE 0 END",
    "CAST(price AS DECIMAL(12,2)) * 1.07",
    "coalesce(t.a, t.b, 0) + power(x, 2.0)",
    "row_number() OVER (PARTITION BY region ORDER BY revenue DESC NULLS LAST)",
    "d_date BETWEEN DATE '2000-01-01' AND DATE '2000-01-01' + INTERVAL '30' DAY",
    "s LIKE 'abc%' AND t NOT IN (1, 2, 3) AND u IS NOT NULL",
    "EXTRACT(YEAR FROM o_orderdate) = 1995 OR substring(c_phone FROM 1 FOR 2) = '13'",
    "ln(x) * exp(-x * x / 2.0) / sqrt(2 * 3.141592653589793)",
};

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

bool word_at(const std::string& low, std::size_t i, std::string_view w) {
  auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  return low.compare(i, w.size(), w) == 0 && (i == 0 || !is_word(low[i - 1])) &&
         (i + w.size() >= low.size() || !is_word(low[i + w.size()]));
}

// Select-list items and WHERE conditions at parenthesis depth 0 of each
// query block; an item's trailing "AS alias" is cut off.
std::vector<std::string> cut_expressions(const std::string& sql) {
  std::vector<std::string> out;
  const std::string low = lower(sql);
  for (std::size_t i = 0; i < low.size(); ++i) {
    const bool select = word_at(low, i, "select");
    const bool where = word_at(low, i, "where");
    if (!select && !where) continue;
    std::size_t k = i + (select ? 6 : 5);
    std::size_t begin = k;
    int depth = 0;
    bool in_string = false;
    for (; k <= low.size(); ++k) {
      const char c = k < low.size() ? low[k] : ',';
      if (in_string) {
        in_string = c != '\'';
        continue;
      }
      if (c == '\'') in_string = true;
      if (c == '(') ++depth;
      if (c == ')' && --depth < 0) break;
      if (depth != 0) continue;
      const bool end = k == low.size() || word_at(low, k, "from") || word_at(low, k, "group") ||
                       word_at(low, k, "order") || word_at(low, k, "union") ||
                       word_at(low, k, "limit") || word_at(low, k, "having") || c == ';';
      if (c == ',' || end) {
        if (select || end) {
          std::string item = sql.substr(begin, k - begin);
          const std::string item_low = lower(item);
          const std::size_t as = item_low.rfind(" as ");
          if (select && as != std::string::npos) item.resize(as);
          out.push_back(item);
          begin = k + 1;
        }
        if (end) break;
      }
    }
  }
  return out;
}

std::vector<std::string> corpus_expressions(const ParserDialect& dialect) {
  std::vector<std::string> texts;
  for (const std::string& sql : dururo::testing::load_corpus_texts()) {
    for (std::string& e : cut_expressions(sql)) {
      if (std::holds_alternative<ExprPtr>(parse_one_expression(e, dialect)))
        texts.push_back(std::move(e));
    }
  }
  return texts;
}

std::vector<std::string> inputs(int which, const ParserDialect& dialect) {
  if (which == 1) return corpus_expressions(dialect);
  return std::vector<std::string>(std::begin(kTypical), std::end(kTypical));
}

void BM_ParseExpressions(benchmark::State& state) {
  const ParserDialect dialect(dialect_traits(DialectId::Generic));
  const std::vector<std::string> texts = inputs(static_cast<int>(state.range(0)), dialect);
  if (texts.empty()) {
    state.SkipWithError("no expressions (corpus not found?)");
    return;
  }
  std::size_t bytes = 0;
  for (const std::string& t : texts) bytes += t.size();
  for (auto _ : state) {
    for (const std::string& t : texts) {
      auto e = parse_one_expression(t, dialect);
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetLabel((state.range(0) ? "corpus, " : "typical, ") + std::to_string(texts.size()) +
                 " expressions");
}
BENCHMARK(BM_ParseExpressions)->Arg(0)->Arg(1);

void BM_PrintExpressions(benchmark::State& state) {
  const ParserDialect dialect(dialect_traits(DialectId::Generic));
  std::vector<ExprPtr> trees;
  std::size_t bytes = 0;
  for (const std::string& t : inputs(static_cast<int>(state.range(0)), dialect)) {
    trees.push_back(std::move(std::get<ExprPtr>(parse_one_expression(t, dialect))));
    bytes += render_sql(*trees.back()).size();
  }
  if (trees.empty()) {
    state.SkipWithError("no expressions (corpus not found?)");
    return;
  }
  for (auto _ : state) {
    for (const ExprPtr& e : trees) {
      std::string s = render_sql(*e);
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetLabel((state.range(0) ? "corpus, " : "typical, ") + std::to_string(trees.size()) +
                 " expressions");
}
BENCHMARK(BM_PrintExpressions)->Arg(0)->Arg(1);

// One long left-deep chain: the loop that parses a chain, and the printer's
// walk down its left spine.
void BM_LongChain(benchmark::State& state) {
  const ParserDialect dialect(dialect_traits(DialectId::Generic));
  std::string text = "x";
  for (int i = 1; i < 100'000; ++i) text += " + x * 2";
  for (auto _ : state) {
    auto e = parse_one_expression(text, dialect);
    std::string s = render_sql(*std::get<ExprPtr>(e));
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LongChain);

}  // namespace

BENCHMARK_MAIN();
