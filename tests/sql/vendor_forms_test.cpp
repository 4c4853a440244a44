// Query and data-change forms of SQL Server, Teradata, Oracle and MySQL, as
// each dialect's documentation writes them: parsed, printed, parsed again to
// the same tree; and refused with a position in a dialect that lacks them.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "sql/parser.h"
#include "statement_test_support.h"

namespace dururo::sql {
namespace {

using testing::dialect_named;
using testing::expect_refused;
using testing::expect_round_trips;

const SelectBlock& only_select(const std::vector<SqlStatement>& statements) {
  return std::get<SelectBlock>(std::get<QueryStatement>(statements.at(0).node).query->body->node);
}

// ---------------------------------------------------------------- SQL Server

TEST(MsSqlAliases, NameEqualsExpressionRoundTrips) {
  expect_round_trips({
      {"mssql", "SELECT y = x * 2, x FROM t"},
      {"mssql", "SELECT [Total Due] = SUM(TotalDue), 'Orders' = COUNT(*) FROM Sales.Orders"},
      {"mssql", "SELECT @count = COUNT(*), @max = MAX(ListPrice) FROM Production.Product"},
      {"mssql", "SELECT s.y FROM (SELECT y = x * 2 FROM t) AS s WHERE s.y > 1"},
  });
}

TEST(MsSqlAliases, TheNameOnTheLeftIsTheAlias) {
  auto parsed = parse_statements("SELECT y = x * 2, @v = a, a = b FROM t", dialect_named("mssql"));
  ASSERT_FALSE(std::holds_alternative<ParseError>(parsed));
  const SelectBlock& select = only_select(std::get<0>(parsed));
  ASSERT_EQ(select.projection.size(), 3u);
  for (const auto& [index, name] : {std::pair{0, "y"}, {1, "@v"}, {2, "a"}}) {
    const auto* item = std::get_if<AliasedItem>(&select.projection[index]);
    ASSERT_NE(item, nullptr) << index;
    EXPECT_TRUE(item->alias_first);
    EXPECT_EQ(item->alias.text, name);
  }
  // Elsewhere the same text is a comparison.
  parsed = parse_statements("SELECT y = x * 2 FROM t", dialect_named("mysql"));
  ASSERT_FALSE(std::holds_alternative<ParseError>(parsed));
  EXPECT_TRUE(std::holds_alternative<PlainItem>(only_select(std::get<0>(parsed)).projection[0]));
}

// ---------------------------------------------------------------- Teradata

TEST(TeradataForms, RoundTrip) {
  expect_round_trips({
      // Data attributes and interval qualifiers
      {"teradata", "SELECT Name, Salary (FORMAT '$$$$$9') FROM Employee WHERE DeptNo = 600"},
      {"teradata", "SELECT YrsExp (BYTEINT) FROM Employee WHERE EmpNo = 10016"},
      {"teradata",
       "SELECT begin(p)(DATE), d (DATE, FORMAT 'YYYY-MM-DD'), n (TITLE 'Name'), k (NAMED kk), "
       "c (CHAR(10), NOT CASESPECIFIC), u (UPPERCASE) FROM t"},
      {"teradata", "SELECT AVG((b - a) MINUTE(4)), (d2 - d1) DAY(4) TO SECOND FROM t"},
      {"teradata", "SELECT ADD_MONTHS(DATE, 1), PERIOD(DATE '2006-01-01', DATE '2008-01-01')"},
      {"teradata", "SELECT a FROM t WHERE a ^= 1 AND b ** 2 > 4 AND c MOD 2 = 0"},
      // Request modifiers
      {"teradata", "LOCKING TABLE personnel.employee FOR ACCESS SELECT name FROM employee"},
      {"teradata",
       "LOCKING ROW FOR ACCESS LOCKING TABLE t IN READ OVERRIDE MODE NOWAIT SEL * FROM t"},
      {"teradata",
       "USING (empno INTEGER, name VARCHAR(50)) UPDATE employee SET name = :name WHERE empno = "
       ":empno ELSE INSERT INTO employee (empno, name) VALUES (:empno, :name)"},
      {"teradata",
       "USING (empno INTEGER, salary INTEGER) MERGE INTO employee AS t USING VALUES (:empno, "
       ":salary) AS s(empno, salary) ON t.empno = s.empno WHEN MATCHED THEN UPDATE SET salary = "
       "s.salary"},
      // Period clauses
      {"teradata",
       "SELECT emp_id, job_duration AS tsp FROM employee EXPAND ON job_duration AS tsp BY "
       "INTERVAL '1' YEAR FOR PERIOD(DATE '2006-01-01', DATE '2008-01-01')"},
      {"teradata",
       "SELECT x FROM t EXPAND ON pd tsp BY ANCHOR PERIOD MONTH_BEGIN AT TIME '10:00:00'"},
      {"teradata", "SELECT NORMALIZE ON MEETS OR OVERLAPS emp_id, duration FROM project"},
      {"teradata", "SELECT NORMALIZE emp_id, duration FROM project ORDER BY 1"},
      // NOS sources and $ names
      {"teradata",
       "SELECT * FROM (LOCATION = '/s3/td-usgs-public.s3.amazonaws.com/CSVDATA/' RETURNTYPE = "
       "'NOSREAD_SCHEMA') AS d"},
      {"teradata", "SELECT TOP 10 $TD_TIMECODE_RANGE, begin($TD_TIMECODE_RANGE) FROM trip"},
      // Samples by condition, with replacement
      {"teradata",
       "SELECT emp_no FROM employee SAMPLE WHEN job_title = 'MANAGER' THEN 1 WHEN salary < 2500 "
       "THEN 0.2, 0.1 ELSE 1 END"},
      {"teradata", "SELECT a FROM t SAMPLE WITH REPLACEMENT RANDOMIZED ALLOCATION 10, 20"},
      {"teradata", "SELECT a FROM t SAMPLE WHEN a > 1 THEN 5 END ORDER BY a"},
      // Time series grouping
      {"teradata",
       "SELECT $TD_TIMECODE_RANGE, SUM(n) FROM trip GROUP BY TIME (MINUTES(15) AND vendor_id) "
       "USING TIMECODE (pickup) FILL (PREVIOUS) ORDER BY 1"},
      {"teradata", "SELECT SUM(n) FROM trip GROUP BY TIME(HOURS(1)) USING TIMECODE(pickup)"},
      // UPDATE with its FROM before SET, DELETE ... ALL
      {"teradata",
       "UPDATE e FROM employee AS e, department AS d SET salary = salary * 1.05 WHERE "
       "e.dept = d.dept AND d.name = 'Sales'"},
      {"teradata", "DELETE FROM employee ALL"},
      {"teradata", "DEL employee ALL"},
  });
}

TEST(TeradataForms, AttributesBelongToTheOperandBeforeThem) {
  auto parsed = parse_statements("SELECT a + b (FORMAT '9') FROM t", dialect_named("teradata"));
  ASSERT_FALSE(std::holds_alternative<ParseError>(parsed));
  const auto& item = std::get<PlainItem>(only_select(std::get<0>(parsed)).projection.at(0));
  const auto* plus = item.expr->as<BinaryOperation>();
  ASSERT_NE(plus, nullptr);
  const auto* attributed = plus->right->as<AttributedExpression>();
  ASSERT_NE(attributed, nullptr);
  EXPECT_EQ(attributed->attributes.at(0).words, "FORMAT");
}

// ---------------------------------------------------------------- Oracle, MySQL, SQL Server

TEST(VendorDml, RoundTrip) {
  expect_round_trips({
      {"oracle",
       "SELECT hrs.hr, t1.room FROM bookings t1 PARTITION BY (t1.room) RIGHT OUTER JOIN hrs ON "
       "(hrs.hr = t1.hr) ORDER BY 1, 2"},
      {"oracle",
       "SELECT * FROM hrs LEFT OUTER JOIN bookings t1 PARTITION BY (t1.room) ON hrs.hr = t1.hr"},
      {"oracle",
       "UPDATE employees SET salary = salary * 1.1 WHERE employee_id = 100 RETURNING salary INTO "
       ":bnd1"},
      {"oracle",
       "DELETE FROM employees WHERE employee_id = 1 RETURNING salary, last_name INTO :a, :b"},
      {"oracle", "INSERT INTO t (a) VALUES (1) RETURNING a INTO :x"},
      {"mysql", "SELECT * FROM t WHERE name SOUNDS LIKE 'smith'"},
      {"mssql", "INSERT INTO dbo.EmployeeSales EXECUTE dbo.uspGetEmployeeSales"},
      {"mssql", "INSERT INTO t (a, b) EXEC ('SELECT 1, 2')"},
  });
}

TEST(VendorForms, RefusedWithAPosition) {
  expect_refused({
      // Forms of one dialect in a dialect that lacks them.
      {"mysql", "SELECT a (FORMAT 'x') FROM t", "Expected: ), found: 'x' at Line: 1, Column: 18"},
      {"mysql", "SELECT a FROM t WHERE a ^= 1",
       "Expected: an expression, found: = at Line: 1, Column: 26"},
      {"oracle", "LOCKING ROW FOR ACCESS SELECT 1 FROM dual",
       "Expected: an SQL statement, found: LOCKING at Line: 1, Column: 1"},
      {"postgres", "SELECT * FROM (LOCATION = 'x') AS d",
       "Expected: ), found: = at Line: 1, Column: 25"},
      {"teradata", "SELECT * FROM t PARTITION BY (x) RIGHT JOIN u ON 1 = 1",
       "Expected: end of statement, found: BY at Line: 1, Column: 27"},
      {"postgres", "UPDATE t SET a = 1 RETURNING a INTO :x",
       "Expected: end of statement, found: INTO at Line: 1, Column: 32"},
      {"postgres", "SELECT a FROM t WHERE a SOUNDS LIKE b",
       "Expected: end of statement, found: SOUNDS at Line: 1, Column: 25"},
      // SQL Server has no ==; read as =, it would print as an item alias.
      {"mssql", "SELECT gr == id(x)", "Expected: an expression, found: = at Line: 1, Column: 12"},
      {"mysql", "INSERT INTO t EXEC p",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: EXEC at Line: 1, Column: "
       "15"},
      {"oracle", "UPDATE t SET a = 1 WHERE b = 2 ELSE INSERT INTO t VALUES (1)",
       "Expected: end of statement, found: ELSE at Line: 1, Column: 32"},
      {"postgres", "UPDATE t FROM u SET a = 1",
       "Expected: SET, found: FROM at Line: 1, Column: 10"},
      {"mysql", "SELECT a FROM t SAMPLE WHEN a > 1 THEN 5 END",
       "Expected: end of statement, found: WHEN at Line: 1, Column: 24"},
      {"postgres", "SELECT a FROM t GROUP BY a USING TIMECODE (b)",
       "Expected: end of statement, found: USING at Line: 1, Column: 28"},
      // Malformed forms.
      {"teradata", "SELECT * FROM t EXPAND ON p BY INTERVAL '1' DAY",
       "Expected: an alias for the expanded column, found: BY at Line: 1, Column: 29"},
      {"teradata", "SELECT (b - a) DAY(x) FROM t",
       "Expected: a precision, found: x at Line: 1, Column: 20"},
      {"teradata", "SELECT a FROM t SAMPLE WHEN a > 1 THEN 5",
       "Expected: END, found: EOF at Line: 1, Column: 41"},
      {"teradata", "DELETE FROM t WHERE a = 1 ALL",
       "Expected: end of statement, found: ALL at Line: 1, Column: 27"},
      {"oracle", "SELECT * FROM a t PARTITION BY (x) WHERE 1 = 1",
       "Expected: an outer join after PARTITION BY, found: PARTITION at Line: 1, Column: 19"},
  });
}

// ---------------------------------------------------------------- JSON, sequences, history

TEST(VendorQueries, RoundTrip) {
  expect_round_trips({
      // MySQL
      {"mysql", "SELECT * FROM customers WHERE 3 MEMBER OF (custinfo->'$.zipcode')"},
      {"mysql", "SELECT 17 MEMBER OF ('[23, \"abc\", 17, \"ab\", 10]') AND a = 1"},
      {"mysql",
       "SELECT * FROM JSON_TABLE('[{\"a\":1}]', '$[*]' COLUMNS (rowid FOR ORDINALITY, a INT PATH "
       "'$.a' DEFAULT '0' ON EMPTY ERROR ON ERROR, b JSON PATH '$.b', c INT EXISTS PATH '$.c', "
       "NESTED PATH '$.d[*]' COLUMNS (d INT PATH '$'))) AS jt"},
      {"mysql", "SELECT JSON_VALUE(j, '$.a' RETURNING DECIMAL(4,2) DEFAULT 0 ON EMPTY) FROM t"},
      {"mysql", "SELECT SQL_NO_CACHE DISTINCT a FROM t"},
      {"mysql", "INSERT HIGH_PRIORITY IGNORE INTO t VALUE (1), (2)"},
      {"mysql", "INSERT INTO t (a, b) VALUE (1, 2) AS new ON DUPLICATE KEY UPDATE b = new.b"},
      // SQL Server
      {"mssql",
       "SELECT * FROM OPENJSON(@json, N'lax $.someObject.someArray') WITH (k1 int, k2 "
       "varchar(100), col3 varchar(6) N'$.k3', col5 nvarchar(MAX) N'lax $.k4' AS JSON, "
       "array_element nvarchar(MAX) N'$' AS JSON) AS j"},
      {"mssql", "SELECT t.id, s.value FROM t CROSS APPLY OPENJSON(t.doc) WITH (value INT '$.v') s"},
      {"mssql",
       "SELECT NEXT VALUE FOR Test.CountBy1 OVER (ORDER BY LastName) AS ListNumber, FirstName "
       "FROM Person.Person"},
      {"mssql",
       "INSERT Test.TestTable (CounterColumn, Name) VALUES (NEXT VALUE FOR Test.CountBy1, "
       "'Syed')"},
      {"mssql", "SELECT * FROM OPENROWSET(BULK N'C:\\Text1.txt', SINGLE_NCLOB) AS Document"},
      {"mssql", "SELECT * FROM OPENROWSET(BULK 'data.csv', FORMATFILE = 'f.fmt') AS r"},
      {"mssql", "SELECT * FROM Employee FOR SYSTEM_TIME BETWEEN '2021-01-01' AND '2022-01-01' e"},
      {"mssql", "SELECT * FROM Employee FOR SYSTEM_TIME FROM @a TO @b WHERE EmployeeID = 1000"},
      {"mssql",
       "SELECT * FROM Employee FOR SYSTEM_TIME CONTAINED IN ('2021-01-01', '2022-01-01') AS e"},
      {"mssql", "SELECT * FROM Employee FOR SYSTEM_TIME ALL AS e"},
      {"mssql", "SELECT * FROM Employee FOR SYSTEM_TIME AS OF '2021-01-01' AS e"},
      {"mssql", "SELECT JSON_OBJECT('name': 'x', 'type': 1), JSON_ARRAY(1, 2)"},
      {"mssql", "INSERT INTO t WITH (TABLOCK) (a) SELECT a FROM u"},
      {"mssql",
       "MERGE t WITH (HOLDLOCK) AS tgt USING s ON tgt.id = s.id WHEN MATCHED THEN UPDATE SET tgt.a "
       "= s.a;"},
      {"mssql", "SELECT d.a FROM db..t AS d JOIN tempdb..#t ON 1 = 1 JOIN srv.db..u ON 1 = 1"},
      // Oracle
      {"oracle",
       "MERGE INTO bonuses D USING (SELECT employee_id, salary FROM employees) S ON "
       "(D.employee_id = S.employee_id) WHEN MATCHED THEN UPDATE SET D.bonus = D.bonus + "
       "S.salary * .01 DELETE WHERE (S.salary > 8000) WHEN NOT MATCHED THEN INSERT (D.employee_id, "
       "D.bonus) VALUES (S.employee_id, S.salary * .01) WHERE (S.salary <= 8000)"},
      {"oracle",
       "MERGE INTO t USING s ON (t.k = s.k) WHEN MATCHED THEN UPDATE SET t.v = s.v WHERE t.v = 0"},
      {"oracle",
       "SELECT versions_starttime, salary FROM employees VERSIONS BETWEEN TIMESTAMP "
       "SYSTIMESTAMP - INTERVAL '10' MINUTE AND SYSTIMESTAMP e WHERE last_name = 'Chung'"},
      {"oracle", "SELECT * FROM employees VERSIONS BETWEEN SCN MINVALUE AND MAXVALUE"},
      {"oracle",
       "SELECT jt.* FROM j_purchaseorder, JSON_TABLE(po_document, '$.LineItems[*]' COLUMNS (n "
       "NUMBER PATH '$.ItemNumber', NESTED PATH '$.Part' COLUMNS (d VARCHAR2(40) PATH "
       "'$.Description'))) jt"},
      {"oracle", "SELECT JSON_VALUE(j, '$.a' RETURNING NUMBER DEFAULT 0 ON ERROR) FROM t"},
      {"oracle", "SELECT JSON_OBJECT('a' VALUE 1, KEY 'b' VALUE 2) FROM dual"},
      {"oracle", "SELECT last_name FROM employees@remote, departments@hq.example.com d"},
      {"oracle",
       "WITH t (a) AS (SELECT 1 FROM dual UNION ALL SELECT a + 1 FROM t WHERE a < 5) SEARCH "
       "DEPTH FIRST BY a SET ord SELECT * FROM t"},
      {"oracle", "SELECT name, TREAT(VALUE(p) AS employee_t).salary salary FROM persons p"},
      {"oracle",
       "SELECT owner, object_type, APPROX_RANK(PARTITION BY owner ORDER BY APPROX_COUNT(*) DESC) "
       "FROM t GROUP BY owner, object_type"},
      // Typed and character-set arguments, export options
      {"mssql",
       "SELECT PARSE('Monday, 13 December 2010' AS datetime2 USING 'en-US') AS Result, "
       "TRY_PARSE('1' AS INT)"},
      {"mysql", "SELECT CHAR(77, 121, 83, 81, '76' USING utf8mb4), CHAR(65)"},
      {"mysql",
       "SELECT a, b INTO OUTFILE '/tmp/result.txt' CHARACTER SET utf8mb4 FIELDS TERMINATED BY ',' "
       "OPTIONALLY ENCLOSED BY '\"' ESCAPED BY '\\\\' LINES STARTING BY 'x' TERMINATED BY '\\n' "
       "FROM t"},
      {"mysql", "SELECT a FROM t INTO OUTFILE 'x.csv' COLUMNS ENCLOSED BY '\"'"},
      // Redshift
      {"redshift", "MERGE INTO target USING source ON target.id = source.id REMOVE DUPLICATES"},
  });
}

TEST(VendorQueries, RefusedWithAPosition) {
  expect_refused({
      // Forms of one dialect in a dialect that lacks them.
      {"postgres", "SELECT 3 MEMBER OF (j)",
       "Expected: end of statement, found: OF at Line: 1, Column: 17"},
      {"mysql", "SELECT NEXT VALUE FOR s",
       "Expected: end of statement, found: FOR at Line: 1, Column: 19"},
      {"postgres", "SELECT * FROM OPENJSON(j) WITH (a int '$.a')",
       "Expected: a table hint, found: '$.a' at Line: 1, Column: 39"},
      {"oracle", "SELECT * FROM t FOR SYSTEM_TIME ALL",
       "Expected: end of statement, found: FOR at Line: 1, Column: 17"},
      {"mssql", "SELECT * FROM t VERSIONS BETWEEN SCN 1 AND 2",
       "Expected: end of statement, found: BETWEEN at Line: 1, Column: 26"},
      {"postgres", "MERGE INTO t USING s ON t.k = s.k REMOVE DUPLICATES",
       "Expected: WHEN, found: REMOVE at Line: 1, Column: 35"},
      {"postgres",
       "MERGE INTO t USING s ON t.k = s.k WHEN MATCHED THEN UPDATE SET v = 1 DELETE WHERE v = 2",
       "Expected: end of statement, found: DELETE at Line: 1, Column: 70"},
      {"postgres", "INSERT INTO t VALUE (1)",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: VALUE at Line: 1, "
       "Column: 15"},
      {"postgres", "SELECT * FROM db..t",
       "Expected: end of statement, found: . at Line: 1, Column: 17"},
      {"postgres", "SELECT TREAT(x AS t)", "Expected: ), found: AS at Line: 1, Column: 16"},
      {"oracle", "SELECT PARSE('1' AS INT USING 'en-US') FROM dual",
       "Expected: ), found: AS at Line: 1, Column: 18"},
      {"mssql", "SELECT APPROX_RANK(PARTITION BY a ORDER BY b)",
       "Expected: ), found: BY at Line: 1, Column: 30"},
      {"postgres", "SELECT a INTO OUTFILE 'f' FIELDS TERMINATED BY ',' FROM t",
       "Expected: end of statement, found: 'f' at Line: 1, Column: 23"},
      // Malformed forms.
      {"mysql", "SELECT a INTO OUTFILE 'f' FIELDS TERMINATED BY x FROM t",
       "Expected: a string, found: x at Line: 1, Column: 48"},
      {"mssql", "SELECT * FROM t FOR SYSTEM_TIME SOON",
       "Expected: AS OF, BETWEEN, FROM, CONTAINED IN or ALL after FOR SYSTEM_TIME, found: SOON at "
       "Line: 1, Column: 33"},
      {"mssql", "SELECT * FROM t FOR SYSTEM_TIME CONTAINED IN ('a')",
       "Expected: ,, found: ) at Line: 1, Column: 50"},
      {"oracle", "SELECT * FROM t VERSIONS BETWEEN 1 AND 2",
       "Expected: SCN or TIMESTAMP, found: 1 at Line: 1, Column: 34"},
      {"mssql", "SELECT * FROM OPENJSON(@j) WITH (a)",
       "Expected: a data type, found: ) at Line: 1, Column: 35"},
  });
}

}  // namespace
}  // namespace dururo::sql
