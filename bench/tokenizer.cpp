// Tokenizer throughput over every query of the TPC-H and TPC-DS corpus.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "sql/dialect.h"
#include "sql/token.h"

namespace {

using namespace dururo::sql;

void append_utf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The "sql" field of one JSON line, its string escapes decoded.
std::string sql_field(const std::string& line) {
  std::string out;
  std::size_t k = line.find("\"sql\":");
  if (k == std::string::npos) return out;
  k = line.find('"', k + 6);
  if (k == std::string::npos) return out;
  for (++k; k < line.size() && line[k] != '"'; ++k) {
    if (line[k] != '\\') {
      out += line[k];
      continue;
    }
    if (++k >= line.size()) break;
    switch (line[k]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u':
        if (k + 4 < line.size()) {
          append_utf8(out, static_cast<unsigned>(std::stoul(line.substr(k + 1, 4), nullptr, 16)));
          k += 4;
        }
        break;
      default:
        out += line[k];
        break;
    }
  }
  return out;
}

std::vector<std::string> corpus() {
  std::vector<std::string> texts;
  for (const char* file : {"tpch.jsonl", "tpcds.jsonl"}) {
    std::ifstream in(std::string(DURURO_CORPUS_DIR) + "/" + file);
    for (std::string line; std::getline(in, line);) texts.push_back(sql_field(line));
  }
  return texts;
}

void BM_TokenizeCorpus(benchmark::State& state) {
  const std::vector<std::string> texts = corpus();
  if (texts.empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  const ParserDialect dialect(dialect_traits(static_cast<DialectId>(state.range(0))));
  std::size_t bytes = 0;
  for (const std::string& t : texts) bytes += t.size();
  for (auto _ : state) {
    for (const std::string& t : texts) {
      auto tokens = tokenize_located(t, dialect);
      benchmark::DoNotOptimize(tokens);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetLabel(std::string(dialect.name()));
}
BENCHMARK(BM_TokenizeCorpus)
    ->Arg(static_cast<int>(DialectId::Generic))
    ->Arg(static_cast<int>(DialectId::MySql))
    ->Arg(static_cast<int>(DialectId::BigQuery));

}  // namespace

BENCHMARK_MAIN();
