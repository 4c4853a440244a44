// Vorn::rewrite_sql on whole texts: marker-free corpus queries (the pre-scan
// lets them through unparsed) and texts with 1, 10 and 1000 markers.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sql/dialect.h"
#include "tests/support/corpus.h"
#include "vorn/vorn.h"

namespace {

using dururo::vorn::Vorn;

const std::vector<std::string>& corpus() {
  static const std::vector<std::string> texts = dururo::testing::load_corpus_texts();
  return texts;
}

std::string markers(int n) {
  std::string s = "SELECT ";
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += ",\n       ";
    s += "grad(sin(x * y" + std::to_string(i) + ") / (1 + x * x), x) AS d" + std::to_string(i);
  }
  return s + "\nFROM t -- done";
}

void run(benchmark::State& state, const std::vector<std::string>& texts) {
  const auto dialect = dururo::sql::dialect_for_name("generic");
  std::int64_t bytes = 0;
  for (const std::string& t : texts) bytes += static_cast<std::int64_t>(t.size());
  for (auto _ : state) {
    const Vorn engine = Vorn::create_default();
    for (const std::string& text : texts) {
      auto r = engine.rewrite_sql(text, *dialect);
      if (!r.ok()) {
        state.SkipWithError(r.error().to_text().c_str());
        return;
      }
      benchmark::DoNotOptimize(r.value().data());
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_MarkerFreeCorpus(benchmark::State& state) {
  if (corpus().empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  run(state, corpus());
}
BENCHMARK(BM_MarkerFreeCorpus)->Unit(benchmark::kMicrosecond);

void BM_Markers(benchmark::State& state) {
  run(state, {markers(static_cast<int>(state.range(0)))});
}
BENCHMARK(BM_Markers)->Arg(1)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The largest corpus query followed by a statement with one marker: the
// whole text is parsed and tokenised for a single edit.
void BM_CorpusQueryWithOneMarker(benchmark::State& state) {
  if (corpus().empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  std::string largest;
  for (const std::string& t : corpus()) {
    if (t.size() > largest.size()) largest = t;
  }
  run(state, {largest + ";\nSELECT grad(x * x, x) FROM t"});
}
BENCHMARK(BM_CorpusQueryWithOneMarker)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
