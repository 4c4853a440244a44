// The keyword forms of the standard's JSON and XML functions inside a call's
// argument list (parser_json_xml.cpp). Not part of the public interface.
#pragma once

#include <string_view>

#include "sql/parser_internal.h"

namespace dururo::sql::grammar {

// The clauses of the family, as a set of bits: which of them a function
// takes after its arguments.
enum JsonXmlClause : unsigned {
  kOnNullClause = 1u << 0,      // NULL | ABSENT ON NULL
  kUniqueClause = 1u << 1,      // WITH | WITHOUT UNIQUE [KEYS]
  kWrapperClause = 1u << 2,     // WITH [CONDITIONAL | UNCONDITIONAL] [ARRAY] WRAPPER, ...
  kQuotesClause = 1u << 3,      // KEEP | OMIT QUOTES [ON SCALAR STRING]
  kBehaviourClause = 1u << 4,   // ... ON ERROR, ... ON EMPTY, DEFAULT x ON ...
  kFormatClause = 1u << 5,      // FORMAT JSON [ENCODING ...]
  kWhitespaceClause = 1u << 6,  // PRESERVE | STRIP WHITESPACE
  kIndentClause = 1u << 7,      // [NO] INDENT
  kPassingClause = 1u << 8,     // PASSING ...
  kReturningClause = 1u << 9,   // RETURNING type
  kColumnsClause = 1u << 10,    // COLUMNS ...
  kUsingClause = 1u << 11,      // USING culture / USING charset
};

// What a function of the family accepts besides ordinary arguments, and
// which of the family's clauses it takes.
struct JsonXmlForm {
  std::string_view name;
  bool key_value;        // [KEY] k VALUE v, k : v
  bool name_first;       // NAME x
  bool document;         // DOCUMENT / CONTENT before the value
  bool as_type;          // value AS type (otherwise AS names the value)
  bool xmlroot;          // VERSION v | VERSION NO VALUE, STANDALONE YES | NO | NO VALUE
  unsigned clauses = 0;  // JsonXmlClause bits
  // The dialect switch that brings the form; null for the standard's JSON
  // and XML functions (DialectTraits::json_xml_functions).
  bool DialectTraits::*trait = nullptr;
  // A further switch that brings one of the standard's functions alone.
  bool DialectTraits::*also = nullptr;
};

// The form of a call named `name`, where the dialect has these functions.
const JsonXmlForm* json_xml_form(const Parser& p, const DottedName& name);
// Keyword words in front of an argument; true when they make the whole
// argument (NAME x, STANDALONE YES).
bool json_xml_argument_prefix(Parser& p, const JsonXmlForm& form, CallArgument& a);
// VALUE v, FORMAT JSON, BY REF, AS name / AS type after an argument.
void json_xml_argument_suffix(Parser& p, const JsonXmlForm& form, CallArgument& a);
// Whether a clause of the family starts at the cursor, and the clause.
bool at_json_xml_clause(const Parser& p, const JsonXmlForm& form);
ArgumentClause parse_json_xml_clause(Parser& p, const JsonXmlForm& form);

}  // namespace dururo::sql::grammar
