// From source positions to byte offsets: where a marker call starts and the
// parenthesis that closes its argument list. location_to_offset itself lives
// with the spans (sql/span.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "sql/span.h"
#include "sql/token.h"
#include "vorn/error.h"

namespace dururo::vorn {

// location_to_offset for each position, in one forward pass over the text
// however many positions there are and in whatever order they come.
std::vector<std::optional<std::uint64_t>> locations_to_offsets(
    std::string_view text, const std::vector<sql::SourcePosition>& positions);

// The ")" token closing the call whose name starts at byte `start`: tokens
// that start before it are skipped, the first "(" from there opens the call
// and the ")" that balances it closes it. Null when a ")" comes at depth 0 or
// the tokens run out. `tokens` is a whole text's list, in source order.
const sql::Token* find_closing_paren(const sql::TokenList& tokens, std::uint64_t start);

// The end offset of a call whose closing parenthesis starts at byte `close`
// (none when its position had no offset): just past that character.
std::optional<std::uint64_t> end_offset(std::string_view text, std::optional<std::uint64_t> close);

// A call written as an ODBC escape, `{fn name(...)}`, whose name starts at
// byte `start` and whose argument list `close` closes: the byte range from
// its "{" to just past its "}". None when the tokens around the call are not
// those of the escape.
std::optional<std::pair<std::uint64_t, std::uint64_t>> odbc_escape_range(
    std::string_view text, const sql::TokenList& tokens, std::uint64_t start,
    const sql::Token* close);

// The Internal errors of positions that disagree with the parse.
EngineError marker_kind_lost_error();
EngineError span_start_error();
EngineError closing_paren_error();
EngineError span_end_error();

}  // namespace dururo::vorn
