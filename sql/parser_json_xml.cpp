// The keyword forms inside the argument lists of the standard's JSON and XML
// functions: KEY k VALUE v and k : v, NAME x, DOCUMENT/CONTENT, AS names and
// types, FORMAT JSON, PASSING ... , RETURNING type, the ON NULL / ON EMPTY /
// ON ERROR behaviours, wrappers and quotes, and the COLUMNS of JSON_TABLE and
// XMLTABLE. The ordinary call grammar (parser_expr.cpp) asks here at each
// argument and after the arguments; everything else about the call is its
// own.
#include <array>
#include <string>
#include <string_view>

#include "sql/json_xml_grammar.h"

namespace dururo::sql::grammar {
namespace {

constexpr unsigned kConstructor = kOnNullClause | kReturningClause;
constexpr unsigned kQuery = kPassingClause | kReturningClause | kBehaviourClause;

constexpr JsonXmlForm kForms[] = {
    // name             key/value  NAME   DOCUMENT  AS type  XMLROOT  clauses
    {"JSON_OBJECT", true, false, false, false, false, kConstructor | kUniqueClause},
    {"JSON_OBJECTAGG", true, false, false, false, false, kConstructor | kUniqueClause},
    {"JSON_ARRAY", false, false, false, false, false, kConstructor},
    {"JSON_ARRAYAGG", false, false, false, false, false, kConstructor},
    {"JSON", false, false, false, false, false, kUniqueClause},
    {"JSON_SCALAR", false, false, false, false, false, 0},
    {"JSON_SERIALIZE", false, false, false, false, false, kReturningClause},
    {"JSON_EXISTS", false, false, false, false, false, kPassingClause | kBehaviourClause},
    {"JSON_VALUE", false, false, false, false, false, kQuery, nullptr, &DialectTraits::json_table},
    {"JSON_QUERY", false, false, false, false, false, kQuery | kWrapperClause | kQuotesClause},
    {"JSON_TABLE", false, false, false, false, false,
     kPassingClause | kColumnsClause | kBehaviourClause, nullptr, &DialectTraits::json_table},
    {"XMLELEMENT", false, true, false, false, false, 0},
    {"XMLPI", false, true, false, false, false, 0},
    {"XMLATTRIBUTES", false, false, false, false, false, 0},
    {"XMLFOREST", false, false, false, false, false, 0},
    {"XMLNAMESPACES", false, false, false, false, false, 0},
    {"XMLPARSE", false, false, true, false, false, kWhitespaceClause},
    {"XMLSERIALIZE", false, false, true, true, false, kIndentClause},
    {"XMLROOT", false, false, false, false, true, 0},
    {"XMLEXISTS", false, false, false, false, false, kPassingClause},
    {"XMLTABLE", false, false, false, false, false, kPassingClause | kColumnsClause},
    // Vendor functions with keyword forms among their arguments.
    {"TREAT", false, false, false, true, false, 0, &DialectTraits::treat_as},
    {"PARSE", false, false, false, true, false, kUsingClause, &DialectTraits::parse_culture},
    {"TRY_PARSE", false, false, false, true, false, kUsingClause, &DialectTraits::parse_culture},
    {"CHAR", false, false, false, false, false, kUsingClause, &DialectTraits::charset_forms},
};

// A behaviour or option phrase: words in order, each slot listing its
// alternatives with '|', and the clause it belongs to. Longer phrases come
// before their prefixes; a phrase matches whole or not at all.
struct Phrase {
  std::string_view words;
  unsigned clause;
};

constexpr Phrase kPhrases[] = {
    {"NULL|ABSENT ON NULL", kOnNullClause},
    {"WITH|WITHOUT UNIQUE KEYS", kUniqueClause},
    {"WITH|WITHOUT UNIQUE", kUniqueClause},
    {"WITH CONDITIONAL|UNCONDITIONAL ARRAY WRAPPER", kWrapperClause},
    {"WITH CONDITIONAL|UNCONDITIONAL|ARRAY WRAPPER", kWrapperClause},
    {"WITH WRAPPER", kWrapperClause},
    {"WITHOUT ARRAY WRAPPER", kWrapperClause},
    {"WITHOUT WRAPPER", kWrapperClause},
    {"KEEP|OMIT QUOTES ON SCALAR STRING", kQuotesClause},
    {"KEEP|OMIT QUOTES", kQuotesClause},
    {"EMPTY ARRAY|OBJECT ON ERROR|EMPTY", kBehaviourClause},
    {"ERROR|NULL|TRUE|FALSE|UNKNOWN|EMPTY ON ERROR|EMPTY", kBehaviourClause},
    {"FORMAT JSON ENCODING UTF8|UTF16|UTF32", kFormatClause},
    {"FORMAT JSON", kFormatClause},
    {"PRESERVE|STRIP WHITESPACE", kWhitespaceClause},
    {"NO INDENT", kIndentClause},
    {"INDENT", kIndentClause},
};

// Every clause a column of JSON_TABLE or XMLTABLE may carry.
constexpr unsigned kColumnClauses =
    kWrapperClause | kQuotesClause | kBehaviourClause | kFormatClause;

// Phrases of a JSON_TABLE or XMLTABLE column besides those above.
constexpr std::string_view kColumnPhrases[] = {"EXISTS", "NOT NULL", "NULL"};

bool slot_matches(const Parser& p, std::string_view slot, std::size_t n) {
  while (!slot.empty()) {
    const std::size_t bar = slot.find('|');
    if (p.peek_word(slot.substr(0, bar), n)) return true;
    if (bar == std::string_view::npos) break;
    slot.remove_prefix(bar + 1);
  }
  return false;
}

// The number of words of `phrase` at the cursor, or 0.
std::size_t phrase_length(const Parser& p, std::string_view phrase) {
  std::size_t n = 0;
  while (!phrase.empty()) {
    const std::size_t space = phrase.find(' ');
    if (!slot_matches(p, phrase.substr(0, space), n)) return 0;
    ++n;
    if (space == std::string_view::npos) break;
    phrase.remove_prefix(space + 1);
  }
  return n;
}

template <std::size_t N>
std::size_t phrase_at(const Parser& p, const std::string_view (&phrases)[N]) {
  for (std::string_view phrase : phrases) {
    if (std::size_t n = phrase_length(p, phrase)) return n;
  }
  return 0;
}

// The number of words of a phrase of one of the `clauses` at the cursor, or 0.
std::size_t phrase_at(const Parser& p, unsigned clauses) {
  for (const Phrase& phrase : kPhrases) {
    if ((phrase.clause & clauses) == 0) continue;
    if (std::size_t n = phrase_length(p, phrase.words)) return n;
  }
  return 0;
}

std::string take_words(Parser& p, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    for (char c : p.text(p.next()))
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

ArgumentExtras& extras_of(CallArgument& a) {
  if (!a.extras) a.extras = std::make_unique<ArgumentExtras>();
  return *a.extras;
}

bool name_token(const Parser& p, std::size_t n = 0) {
  return p.peek_kind(TokenKind::Word, n) || p.peek_kind(TokenKind::QuotedIdentifier, n);
}

// BY REF / BY VALUE (XML passing mechanisms), or nothing.
std::string passing_mechanism(Parser& p) {
  if (p.peek_keyword("BY") && (p.peek_word("REF", 1) || p.peek_word("VALUE", 1)))
    return take_words(p, 2);
  return {};
}

ArgumentClause option_with_value(Parser& p, std::string words) {
  ArgumentClause c;
  c.kind = ArgumentClauseKind::Option;
  c.words = std::move(words);
  c.value = p.parse_expr();
  // DEFAULT x ON EMPTY / ON ERROR
  if (p.peek_keyword("ON") && (p.peek_word("EMPTY", 1) || p.peek_word("ERROR", 1)))
    c.tail = take_words(p, 2);
  return c;
}

ArgumentClause words_option(std::string words) {
  ArgumentClause c;
  c.kind = ArgumentClauseKind::Option;
  c.words = std::move(words);
  return c;
}

ArgumentClause columns_clause(Parser& p);

FunctionColumn column_definition(Parser& p) {
  FunctionColumn col;
  if (p.peek_word("NESTED") && !p.peek_kind(TokenKind::Comma, 1) &&
      !p.peek_kind(TokenKind::RParen, 1) && !name_token(p, 1)) {
    p.next();
    col.nested = true;
    col.path = p.parse_expr();
  } else if (p.peek_word("NESTED") && p.peek_word("PATH", 1)) {
    p.next();
    p.next();
    col.nested = true;
    col.path_keyword = true;
    col.path = p.parse_expr();
  }
  if (col.nested) {
    if (p.consume_keyword("AS")) col.name = p.parse_identifier();
    if (!p.peek_word("COLUMNS")) p.fail_expected("COLUMNS");
    col.options.push_back(columns_clause(p));
    return col;
  }
  col.name = p.parse_identifier();
  if (p.consume_keywords({"FOR", "ORDINALITY"})) {
    col.ordinality = true;
    return col;
  }
  col.type = p.parse_data_type();
  while (!p.peek_kind(TokenKind::Comma) && !p.peek_kind(TokenKind::RParen)) {
    if (p.peek_word("PATH")) {
      col.options.push_back(option_with_value(p, take_words(p, 1)));
    } else if (p.peek_keyword("DEFAULT")) {
      col.options.push_back(option_with_value(p, take_words(p, 1)));
    } else if (std::size_t n = phrase_at(p, kColumnClauses)) {
      col.options.push_back(words_option(take_words(p, n)));
    } else if (std::size_t m = phrase_at(p, kColumnPhrases)) {
      col.options.push_back(words_option(take_words(p, m)));
    } else {
      p.fail_expected("a column option, \",\" or \")\"");
    }
  }
  return col;
}

// COLUMNS (definitions) for JSON_TABLE, COLUMNS definitions for XMLTABLE
// (which end at the function's closing parenthesis).
ArgumentClause columns_clause(Parser& p) {
  p.next();  // COLUMNS
  ArgumentClause c;
  c.kind = ArgumentClauseKind::Columns;
  const bool parenthesized = p.consume_kind(TokenKind::LParen);
  if (parenthesized) c.words.push_back('(');
  Parser::DepthGuard guard(p);
  do {
    c.columns.push_back(column_definition(p));
  } while (p.consume_kind(TokenKind::Comma));
  if (parenthesized) p.expect_kind(TokenKind::RParen, ")");
  return c;
}

}  // namespace

const JsonXmlForm* json_xml_form(const Parser& p, const DottedName& name) {
  if (name.parts_.size() != 1 || name.parts_[0].quote != QuoteMark::None) return nullptr;
  const DialectTraits& traits = p.traits();
  for (const JsonXmlForm& form : kForms) {
    const bool known = (form.trait != nullptr ? traits.*form.trait : traits.json_xml_functions) ||
                       (form.also != nullptr && traits.*form.also);
    if (known && ascii_iequals(form.name, name.parts_[0].text)) return &form;
  }
  return nullptr;
}

bool json_xml_argument_prefix(Parser& p, const JsonXmlForm& form, CallArgument& a) {
  if (form.name_first && p.peek_word("NAME") && name_token(p, 1) && !p.peek_keyword("AS", 1)) {
    ArgumentExtras& x = extras_of(a);
    x.prefix = take_words(p, 1);
    x.name_value = p.parse_identifier();
    return true;
  }
  if (form.document && (p.peek_word("DOCUMENT") || p.peek_word("CONTENT")) &&
      !p.peek_kind(TokenKind::Comma, 1) && !p.peek_kind(TokenKind::RParen, 1)) {
    extras_of(a).prefix = take_words(p, 1);
    return false;
  }
  if (form.xmlroot && (p.peek_word("VERSION") || p.peek_word("STANDALONE"))) {
    const bool version = p.peek_word("VERSION");
    if (p.peek_word("NO", 1) && p.peek_word("VALUE", 2)) {
      extras_of(a).prefix = take_words(p, 3);
      return true;
    }
    if (!version && (p.peek_word("YES", 1) || p.peek_word("NO", 1))) {
      extras_of(a).prefix = take_words(p, 2);
      return true;
    }
    if (version) {
      extras_of(a).prefix = take_words(p, 1);
      return false;
    }
  }
  if (form.key_value && p.peek_word("KEY") && !p.peek_kind(TokenKind::Comma, 1) &&
      !p.peek_kind(TokenKind::RParen, 1) && !p.peek_word("VALUE", 1) && !p.peek_operator(":", 1)) {
    extras_of(a).prefix = take_words(p, 1);
  }
  return false;
}

void json_xml_argument_suffix(Parser& p, const JsonXmlForm& form, CallArgument& a) {
  if (form.key_value && (p.peek_word("VALUE") || p.peek_operator(":"))) {
    ArgumentExtras& x = extras_of(a);
    x.colon = p.peek_operator(":");
    p.next();
    x.value = p.parse_expr();
  }
  if (std::size_t n = phrase_length(p, "FORMAT JSON ENCODING UTF8|UTF16|UTF32")) {
    extras_of(a).suffix = take_words(p, n);
  } else if (std::size_t m = phrase_length(p, "FORMAT JSON")) {
    extras_of(a).suffix = take_words(p, m);
  } else if (std::string by = passing_mechanism(p); !by.empty()) {
    extras_of(a).suffix = std::move(by);
  }
  if (p.peek_keyword("AS")) {
    p.next();
    ArgumentExtras& x = extras_of(a);
    if (form.as_type) {
      x.type = p.parse_data_type();
      if (std::size_t n = phrase_length(p, "NO INDENT")) {
        x.tail = take_words(p, n);
      } else if (p.peek_word("INDENT")) {
        x.tail = take_words(p, 1);
      }
    } else {
      x.alias = p.parse_identifier();
    }
  }
}

bool at_json_xml_clause(const Parser& p, const JsonXmlForm& form) {
  const unsigned clauses = form.clauses;
  if ((clauses & kPassingClause) && p.peek_word("PASSING")) return true;
  if ((clauses & kReturningClause) && p.peek_word("RETURNING")) return true;
  if ((clauses & kColumnsClause) && p.peek_word("COLUMNS")) return true;
  if ((clauses & kUsingClause) && p.peek_keyword("USING")) return true;
  if ((clauses & kBehaviourClause) && p.peek_keyword("DEFAULT") &&
      !p.peek_kind(TokenKind::RParen, 1) && !p.peek_kind(TokenKind::Comma, 1))
    return true;
  return phrase_at(p, clauses) != 0;
}

ArgumentClause parse_json_xml_clause(Parser& p, const JsonXmlForm& form) {
  ArgumentClause c;
  if (p.consume_word("PASSING")) {
    c.kind = ArgumentClauseKind::Passing;
    c.words = passing_mechanism(p);
    const JsonXmlForm passing_form{"", false, false, false, false, false};
    do {
      CallArgument item;
      item.expr = p.parse_expr();
      json_xml_argument_suffix(p, passing_form, item);
      c.items.push_back(std::move(item));
    } while (p.consume_kind(TokenKind::Comma));
    return c;
  }
  if (p.consume_word("RETURNING")) {
    c.kind = ArgumentClauseKind::Returning;
    c.type = p.parse_data_type();
    if (std::size_t n = phrase_length(p, "FORMAT JSON ENCODING UTF8|UTF16|UTF32")) {
      c.words = take_words(p, n);
    } else if (std::size_t m = phrase_length(p, "FORMAT JSON")) {
      c.words = take_words(p, m);
    }
    return c;
  }
  if (p.peek_word("COLUMNS")) return columns_clause(p);
  if ((form.clauses & kUsingClause) && p.peek_keyword("USING")) {
    // USING 'culture' (PARSE), USING charset (CHAR)
    c.kind = ArgumentClauseKind::Option;
    c.words = take_words(p, 1);
    c.value = p.parse_expr();
    return c;
  }
  if (p.peek_keyword("DEFAULT")) return option_with_value(p, take_words(p, 1));
  const std::size_t n = phrase_at(p, form.clauses);
  if (n == 0) p.fail_expected(")");
  return words_option(take_words(p, n));
}

}  // namespace dururo::sql::grammar
