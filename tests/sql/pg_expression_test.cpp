// PostgreSQL's expression grammar beyond the built-in operator list:
// operators known by their text alone, OPERATOR(schema.op), literals of any
// type name and string continuations. Each form is parsed, printed, and
// parsed again to the same tree; dialects without the form refuse it with a
// position.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "sql/ast.h"
#include "sql/dialect.h"
#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/tree.h"
#include "statement_test_support.h"

namespace dururo::sql {
namespace {

ParserDialect dialect(std::string_view name) {
  return testing::dialect_named(name);
}

ExprPtr parse(std::string_view text, std::string_view dialect_name = "postgres") {
  return testing::parse_expression_or_fail(text, dialect_name);
}

// The error of "SELECT <text>" (the position counts the SELECT).
std::string parse_error(std::string_view text, std::string_view dialect_name) {
  auto result = parse_statements("SELECT " + std::string(text), dialect(dialect_name));
  if (auto* err = std::get_if<ParseError>(&result)) return err->message;
  return "(parsed)";
}

struct Form {
  const char* text;
  const char* printed;  // empty: prints as written
};

void check_round_trips(std::initializer_list<Form> forms) {
  for (const Form& f : forms) {
    SCOPED_TRACE(f.text);
    ExprPtr e = parse(f.text);
    if (!e) continue;
    const std::string out = render_sql(*e, dialect("postgres"));
    EXPECT_EQ(out, *f.printed ? f.printed : f.text);
    ExprPtr again = parse(out);
    if (again) {
      EXPECT_TRUE(same_tree(*e, *again)) << "reprinted as " << out;
    }
  }
}

TEST(PgOperators, AnyOperatorRunRoundTrips) {
  check_round_trips({
      {"circle '((0,0),1)' <-> point '(3,4)'", ""},
      {"a && b", ""},
      {"box '((0,0),(1,1))' &< box '((2,2),(3,3))'", ""},
      {"int4range(1, 5) -|- int4range(5, 9)", ""},
      {"b |>> c", ""},
      {"inet '192.168.1/24' <<= inet '192.168.1/24'",
       "INET '192.168.1/24' <<= INET '192.168.1/24'"},
      {"@-@ path '[(0,0),(1,1)]'", ""},
      {"a@-b", "a @- b"},
      {"a OPERATOR(pg_catalog.+) b", ""},
      {"a operator(myschema.<->) b", "a OPERATOR(myschema.<->) b"},
      {"OPERATOR(pg_catalog.-) a", ""},
      {"a OPERATOR(===) b", ""},
      {"x *-y", "x * -y"},
  });
}

// "Any other operator" binds looser than + - * / and tighter than the
// comparisons; a prefix operator takes the arithmetic that follows it.
TEST(PgOperators, PrecedenceFollowsPostgres) {
  ExprPtr e = parse("a <-> b + c = d");
  ASSERT_TRUE(e);
  auto* eq = e->as<BinaryOperation>();
  ASSERT_TRUE(eq && eq->op == InfixOperator::Eq);
  auto* dist = eq->left->as<CustomOperation>();
  ASSERT_TRUE(dist);
  EXPECT_EQ(dist->symbol, "<->");
  EXPECT_TRUE(dist->right->is<BinaryOperation>());

  e = parse("@-@ a * 2 <-> b");
  ASSERT_TRUE(e);
  auto* outer = e->as<CustomOperation>();
  ASSERT_TRUE(outer && outer->left);
  auto* inner = outer->left->as<CustomOperation>();
  ASSERT_TRUE(inner && !inner->left);
  EXPECT_EQ(inner->symbol, "@-@");
  EXPECT_TRUE(inner->right->is<BinaryOperation>());

  e = parse("a OPERATOR(s.&&) b OPERATOR(s.&&) c");
  ASSERT_TRUE(e);
  auto* chain = e->as<CustomOperation>();
  ASSERT_TRUE(chain && chain->left && chain->left->is<CustomOperation>());
  EXPECT_EQ(chain->schema.size(), 1u);

  // Built-in operators keep their own nodes and printed forms.
  e = parse("a @> b");
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->is<BinaryOperation>());
}

TEST(PgOperators, RefusedWhereTheDialectHasThem) {
  struct Case {
    const char* dialect;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"mysql", "a <-> b", "Expected: an expression, found: -> at Line: 1, Column: 11"},
      {"sqlite", "a -|- b", "Expected: an expression, found: | at Line: 1, Column: 11"},
      {"ansi", "a OPERATOR(pg_catalog.+) b",
       "Expected: end of statement, found: ( at Line: 1, Column: 18"},
      {"postgres", "a OPERATOR(pg_catalog.+ b", "Expected: ), found: b at Line: 1, Column: 32"},
      {"postgres", "a OPERATOR(pg_catalog b) c", "Expected: ., found: b at Line: 1, Column: 30"},
      {"postgres", "a OPERATOR() b", "Expected: an operator, found: ) at Line: 1, Column: 19"},
      {"postgres", "a <-> ", "Expected: an expression, found: EOF at Line: 1, Column: 14"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_error(c.text, c.dialect), c.error) << c.text;
}

TEST(PgExpressions, NestedArraysAtLocalPrefixOperatorsAndParameterFields) {
  check_round_trips({
      {"ARRAY[[1, 2], [3, 4]]", ""},
      {"ARRAY[[[1]], [[2]]]", ""},
      {"ARRAY[5, 6] || ARRAY[[1, 2], [3, 4]]", ""},
      {"timestamp '2001-02-16 20:38:40' at local", "TIMESTAMP '2001-02-16 20:38:40' AT LOCAL"},
      {"t AT LOCAL AT TIME ZONE 'UTC'", ""},
      {"@@ box '(2,2),(0,0)'", ""},
      {"# path '((1,0),(0,1))'", ""},
      {"$1.somecolumn", ""},
  });
  struct Case {
    const char* dialect;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"postgres", "[1, 2]", "Expected: an expression, found: [ at Line: 1, Column: 8"},
      {"postgres", "ARRAY[[1], 2]", "Expected: [, found: 2 at Line: 1, Column: 19"},
      {"postgres", "1 + * a", "Expected: an expression, found: * at Line: 1, Column: 12"},
      {"mysql", "t AT LOCAL", "Expected: end of statement, found: LOCAL at Line: 1, Column: 13"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_error(c.text, c.dialect), c.error) << c.text;
}

// Every field of a row value, SUBSTRING's regular-expression form, and
// Unicode-escape strings with their own escape character.
TEST(PgExpressions, RowStarsSimilarSubstringsAndUnicodeEscapes) {
  check_round_trips({
      {"(compositecol).*", ""},
      {"(myfunc(x)).*", ""},
      {"ROW(t.*, 42)", ""},
      {"ROW(s.t.*) IS NULL", ""},
      {"substring('Thomas' similar '%#\"o_a#\"_' escape '#')",
       "SUBSTRING('Thomas' SIMILAR '%#\"o_a#\"_' ESCAPE '#')"},
      {"U&'d!0061t!+000061' UESCAPE '!'", ""},
      {"U&'d\\0061t' || U&'a' UESCAPE '*'", ""},
  });
  struct Case {
    const char* dialect;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"mysql", "(c).*", "Expected: end of statement, found: . at Line: 1, Column: 11"},
      {"mysql", "substring('a' SIMILAR 'b' ESCAPE 'c')",
       "Expected: ), found: SIMILAR at Line: 1, Column: 22"},
      {"postgres", "substring('a' SIMILAR 'b')",
       "Expected: ESCAPE, found: ) at Line: 1, Column: 33"},
      {"postgres", "U&'x' UESCAPE '+'", "invalid Unicode escape character at Line: 1, Column: 22"},
      {"postgres", "U&'x' UESCAPE 'ab'", "invalid Unicode escape character at Line: 1, Column: 22"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_error(c.text, c.dialect), c.error) << c.text;
}

TEST(PgTypedLiterals, AnyTypeNameTakesAString) {
  check_round_trips({
      {"point '(1,2)'", ""},
      {"int4range '[1,5)'", ""},
      {"pg_catalog.int4 '1'", ""},
      {"myschema.mytype 'x'", ""},
      {"bit varying(8) '10101'", "BIT VARYING(8) '10101'"},
      {"varchar(3) 'abc'", "VARCHAR(3) 'abc'"},
      {"numeric(10, 2) '3.14'", "NUMERIC(10,2) '3.14'"},
      {"box '((0,0),(1,1))' && box E'((1,1),(2,2))'", ""},
  });
  // Not a literal: a call, a column before a clause word.
  ExprPtr e = parse("box(p, q)");
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->is<CallExpression>());
  EXPECT_EQ(parse_error("point '(1,2)'", "hive"),
            "Expected: end of statement, found: '(1,2)' at Line: 1, Column: 14");
}

TEST(PgStringContinuation, StringsOnLaterLinesJoin) {
  check_round_trips({
      {"'foo'\n'bar'", "'foobar'"},
      {"E'a\\n'  \n\t 'b\\'", "E'a\nb\\\\'"},
      {"point '(1,'\n'2)'", "point '(1,2)'"},
  });
  // On one line, or with another form after the first, there is no join.
  EXPECT_EQ(parse_error("'foo' 'bar'", "postgres"),
            "Expected: end of statement, found: 'bar' at Line: 1, Column: 14");
  EXPECT_EQ(parse_error("'foo'\n$$bar$$", "postgres"),
            "Expected: end of statement, found: 'bar' at Line: 2, Column: 1");
  EXPECT_EQ(parse_error("'foo'\n'bar'", "sqlite"),
            "Expected: end of statement, found: 'bar' at Line: 2, Column: 1");
}

// The keyword forms of the standard's JSON and XML functions, as
// PostgreSQL's Functions chapter writes them.
TEST(PgJsonXmlFunctions, KeywordFormsRoundTrip) {
  check_round_trips({
      {"json_object('code' VALUE 'P123', 'title' : 'Jaws')", ""},
      {"JSON_OBJECT(KEY 'a' VALUE 1, 'b' : NULL ABSENT ON NULL WITH UNIQUE KEYS RETURNING jsonb)",
       "JSON_OBJECT(KEY 'a' VALUE 1, 'b' : NULL ABSENT ON NULL WITH UNIQUE KEYS RETURNING JSONB)"},
      {"json_objectagg(k : v) FILTER (WHERE v > 0)", ""},
      {"JSON_ARRAY(1, x FORMAT JSON, NULL NULL ON NULL)", ""},
      {"JSON_ARRAYAGG(v ORDER BY v DESC NULL ON NULL RETURNING text)",
       "JSON_ARRAYAGG(v ORDER BY v DESC NULL ON NULL RETURNING TEXT)"},
      {"json_serialize('{\"a\": 1}' RETURNING bytea)",
       "json_serialize('{\"a\": 1}' RETURNING BYTEA)"},
      {"JSON_EXISTS(j, 'strict $.a[*] ? (@ > $x)' PASSING 2 AS x, y AS z TRUE ON ERROR)", ""},
      {"JSON_QUERY(j, 'lax $[*][$off]' PASSING 1 AS off WITH CONDITIONAL WRAPPER)", ""},
      {"JSON_QUERY(j, '$.a' RETURNING int[] OMIT QUOTES ON SCALAR STRING EMPTY ARRAY ON EMPTY)",
       "JSON_QUERY(j, '$.a' RETURNING INT[] OMIT QUOTES ON SCALAR STRING EMPTY ARRAY ON EMPTY)"},
      {"JSON_VALUE(j, '$' RETURNING float DEFAULT 9 ON EMPTY ERROR ON ERROR)",
       "JSON_VALUE(j, '$' RETURNING FLOAT DEFAULT 9 ON EMPTY ERROR ON ERROR)"},
      {"xmlelement(NAME foo, xmlattributes('xyz' AS bar, b), 'cont', xmlelement(NAME \"a&b\"))",
       ""},
      {"xmlforest('abc' AS foo, 123 AS bar)", ""},
      {"xmlpi(NAME php, 'echo')", ""},
      {"xmlroot(xmlparse(DOCUMENT '<a/>'), VERSION '1.0', STANDALONE YES)", ""},
      {"xmlroot(x, VERSION NO VALUE, STANDALONE NO VALUE)", ""},
      {"XMLSERIALIZE(CONTENT x AS text INDENT)", "XMLSERIALIZE(CONTENT x AS TEXT INDENT)"},
      {"xmlexists('//town' PASSING BY VALUE x)", ""},
      {"js IS JSON", ""},
      {"js IS NOT JSON OBJECT", ""},
      {"js IS JSON ARRAY WITHOUT UNIQUE KEYS", ""},
      {"js IS JSON WITH UNIQUE", ""},
      {"s IS NFD NORMALIZED", ""},
      {"s IS NOT NORMALIZED", ""},
      {"2 NOT BETWEEN SYMMETRIC 3 AND 1", ""},
      {"mleast(VARIADIC ARRAY[10, -1])", ""},
      {"mleast(VARIADIC arr => ARRAY[1])", ""},
  });
  // Outside those functions the words keep their ordinary meaning.
  ExprPtr e = parse("f(document '<a/>')");
  ASSERT_TRUE(e);
  const auto* call = e->as<CallExpression>();
  ASSERT_TRUE(call);
  EXPECT_TRUE(call->arguments.args.at(0).expr->is<TypedLiteral>());
}

TEST(PgJsonXmlFunctions, MalformedFormsAndOtherDialects) {
  struct Case {
    const char* dialect;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"postgres", "JSON_VALUE(j, '$' RETURNING)",
       "Expected: a data type, found: ) at Line: 1, Column: 35"},
      {"postgres", "JSON_VALUE(j, '$' ERROR ON)",
       "Expected: ), found: ERROR at Line: 1, Column: 26"},
      {"postgres", "JSON_EXISTS(j, '$' PASSING 1 AS)",
       "Expected: an identifier, found: ) at Line: 1, Column: 39"},
      {"postgres", "s IS NFD",
       "Expected: NULL, TRUE, FALSE, UNKNOWN or DISTINCT FROM after IS, "
       "found: NFD at Line: 1, Column: 13"},
      {"mysql", "JSON_OBJECT('a' VALUE 1)", "Expected: ), found: VALUE at Line: 1, Column: 24"},
      {"duckdb", "f(VARIADIC a)",
       "Reserved word used as a name (quote it): VARIADIC at Line: 1, Column: 10"},
      // Each function takes only its own clauses.
      {"postgres", "JSON_OBJECT('a' VALUE 1 WITH WRAPPER)",
       "Expected: ), found: WITH at Line: 1, Column: 32"},
      {"postgres", "JSON_VALUE(j, '$' OMIT QUOTES)",
       "Expected: ), found: OMIT at Line: 1, Column: 26"},
      {"postgres", "JSON_ARRAY(1 ERROR ON ERROR)",
       "Expected: ), found: ERROR at Line: 1, Column: 21"},
      {"postgres", "JSON_EXISTS(j, '$' RETURNING int)",
       "Expected: ), found: RETURNING at Line: 1, Column: 27"},
      {"postgres", "XMLEXISTS('/a' PASSING x NULL ON NULL)",
       "Expected: ), found: NULL at Line: 1, Column: 33"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_error(c.text, c.dialect), c.error) << c.text;
}

}  // namespace
}  // namespace dururo::sql
