// Query and data-change forms of MySQL, SQL Server, SQLite, Redshift, ANSI,
// Hive and the generic dialect, each as the dialect's documentation writes
// it: parsed, printed, parsed again to the same tree; and refused with a
// position in a dialect that lacks it.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/tree.h"
#include "statement_test_support.h"

namespace dururo::sql {
namespace {

using testing::dialect_named;
using testing::error_of;
using testing::expect_refused;
using testing::expect_round_trips;
using testing::Form;
using testing::Refusal;
using testing::round_trip_failure;

SqlStatement parse_one(std::string_view sql, std::string_view dialect) {
  auto result = parse_statements(sql, dialect_named(dialect));
  if (auto* err = std::get_if<ParseError>(&result)) {
    ADD_FAILURE() << sql << "\n" << err->to_text();
    return {};
  }
  auto& statements = std::get<0>(result);
  EXPECT_EQ(statements.size(), 1u) << sql;
  return std::move(statements.front());
}

// ---------------------------------------------------------------- MySQL

TEST(MySqlForms, RoundTrip) {
  expect_round_trips({
      // User variables and :=
      {"mysql", "SELECT @var1 := 1, @var2"},
      {"mysql", "SELECT @t1, @t2, @t3, @t4 := @t1 + @t2 + @t3"},
      {"mysql", "SELECT (@aa := id) AS a, (@aa + 3) AS b FROM tbl_name HAVING b = 5"},
      {"mysql", "UPDATE t1 SET c1 = 2 WHERE c1 = @var1 := 1"},
      {"mysql", "SELECT @@GLOBAL.sql_mode, @@sql_mode"},
      // Character sets
      {"mysql", "SELECT CONVERT('abc' USING utf8mb4)"},
      {"mysql", "SELECT CONVERT(_latin1'Müller' USING utf8) COLLATE utf8_bin"},
      {"mysql", "SELECT CONVERT('test', CHAR CHARACTER SET utf8mb4), CONVERT(x, DECIMAL(10,2))"},
      {"mysql", "SELECT CAST('test' AS CHAR(10) CHARSET utf8) COLLATE utf8_bin"},
      {"mysql", "SELECT _binary 'a' = 'A', _utf8mb4'x' COLLATE utf8mb4_danish_ci"},
      // Full-text search
      {"mysql", "SELECT * FROM articles WHERE MATCH (title, body) AGAINST ('database')"},
      {"mysql",
       "SELECT id, MATCH (title, body) AGAINST ('Security implications' IN NATURAL LANGUAGE MODE) "
       "AS score FROM articles"},
      {"mysql", "SELECT * FROM a WHERE MATCH (t) AGAINST ('+MySQL -YourSQL' IN BOOLEAN MODE)"},
      {"mysql",
       "SELECT * FROM a WHERE MATCH (t, b) AGAINST ('database' IN NATURAL LANGUAGE MODE WITH QUERY "
       "EXPANSION) OR MATCH (t) AGAINST (@q WITH QUERY EXPANSION)"},
      // String aliases
      {"mysql", "SELECT a AS 'x y', b 'z' FROM t"},
      // Data changes
      {"mysql", "UPDATE items, month SET items.price = month.price WHERE items.id = month.id"},
      {"mysql", "UPDATE t SET id = id + 1 ORDER BY id DESC LIMIT 1"},
      {"mysql", "INSERT INTO t1 SET a = 1, b = 2 ON DUPLICATE KEY UPDATE c = c + 1"},
      {"mysql",
       "INSERT INTO t1 (a, b, c) VALUES (1, 2, 3), (4, 5, 6) AS new (m, n, p) ON DUPLICATE KEY "
       "UPDATE c = m + n"},
      {"mysql", "INSERT INTO tbl_name () VALUES ()"},
      {"mysql", "REPLACE LOW_PRIORITY t SET a = 1"},
      {"mysql", "UPDATE LOW_PRIORITY IGNORE t SET a = 1"},
      {"mysql", "DELETE LOW_PRIORITY QUICK IGNORE FROM t WHERE a = 1 ORDER BY b LIMIT 10"},
      // Select options and STRAIGHT_JOIN
      {"mysql", "SELECT DISTINCT HIGH_PRIORITY SQL_CALC_FOUND_ROWS a FROM t LIMIT 10"},
      {"mysql", "SELECT STRAIGHT_JOIN a FROM t1 STRAIGHT_JOIN t2 ON t1.id = t2.id"},
      {"mysql", "SELECT sql_cache, high_priority FROM t"},
      // Operators
      {"mysql", "SELECT d + INTERVAL a MINUTE, d - INTERVAL (a + 1) DAY, INTERVAL(1, 2, 3) FROM t"},
      {"mysql", "SELECT a FROM t WHERE b && c OR d"},
  });
}

TEST(MySqlForms, AssignmentTakesTheWholeValue) {
  SqlStatement s = parse_one("SELECT @a := 1 + 2", "mysql");
  const auto& select = std::get<SelectBlock>(std::get<QueryStatement>(s.node).query->body->node);
  const auto& item = std::get<PlainItem>(select.projection.at(0));
  const auto* assign = item.expr->as<BinaryOperation>();
  ASSERT_NE(assign, nullptr);
  EXPECT_EQ(assign->op, InfixOperator::Assign);
  ASSERT_NE(assign->right->as<BinaryOperation>(), nullptr);
  EXPECT_EQ(assign->right->as<BinaryOperation>()->op, InfixOperator::Plus);
}

// ---------------------------------------------------------------- SQL Server

TEST(MsSqlForms, RoundTrip) {
  expect_round_trips({
      {"mssql", "DELETE TOP (20) FROM Purchasing.PurchaseOrderDetail WHERE DueDate < '20020701'"},
      {"mssql", "DELETE TOP (1) dbo.DatabaseLog WITH (READPAST) OUTPUT deleted.* WHERE id = 7"},
      {"mssql", "INSERT TOP (5) INTO dbo.EmployeeSales SELECT a FROM t"},
      {"mssql", "UPDATE TOP (10) PERCENT Sales.Store SET SalesPersonID = 276"},
      {"mssql",
       "INSERT Production.ScrapReason OUTPUT INSERTED.ScrapReasonID, INSERTED.Name INTO "
       "@MyTableVar VALUES (N'Operator error', GETDATE())"},
      {"mssql",
       "UPDATE @t SET VacationHours = VacationHours * 1.25 OUTPUT inserted.EmpID, "
       "deleted.VacationHours INTO @MyTableVar (EmpID, OldVacationHours) FROM "
       "HumanResources.Employee AS e WHERE e.id = 1"},
      {"mssql",
       "DELETE p OUTPUT DELETED.ProductID INTO @MyTableVar OUTPUT DELETED.ProductID, GETDATE() "
       "AS DeletedDate FROM Production.ProductProductPhoto AS ph JOIN Production.Product AS p ON "
       "ph.ProductID = p.ProductID WHERE p.ProductID BETWEEN 800 AND 810"},
      {"mssql",
       "MERGE Production.UnitMeasure AS target USING (SELECT @UnitMeasureCode, @Name) AS source "
       "(UnitMeasureCode, Name) ON (target.UnitMeasureCode = source.UnitMeasureCode) WHEN "
       "MATCHED THEN UPDATE SET Name = source.Name OUTPUT deleted.*, $action, inserted.* INTO "
       "#MyTempTable"},
      {"mssql", "SELECT Change, COUNT(*) AS CountPerChange FROM @SummaryOfChanges GROUP BY Change"},
      {"mssql", "SELECT a FROM t WHERE UnitPrice < $5.00 AND ListPrice > $25"},
      {"mssql", "UPDATE Production.Product SET ListPrice += 2, Qty -= @n WHERE id = 1"},
      {"mssql", "DELETE FROM HumanResources.EmployeePayHistory WHERE CURRENT OF complex_cursor"},
      {"mssql",
       "DELETE FROM Sales.SalesPersonQuotaHistory FROM Sales.SalesPersonQuotaHistory AS spqh "
       "INNER JOIN Sales.SalesPerson AS sp ON spqh.BusinessEntityID = sp.BusinessEntityID WHERE "
       "sp.SalesYTD > 2500000.00 OPTION (LABEL = N'label1')"},
      {"mssql",
       "SELECT p.Name FROM Production.Product AS p INNER MERGE JOIN Purchasing.ProductVendor AS "
       "pv ON p.ProductID = pv.ProductID LEFT OUTER HASH JOIN v ON pv.id = v.id"},
      {"mssql", "SELECT TOP 2 H.SalesOrderNumber AS 'Order.Number', H.OrderDate 'Date' FROM h"},
      // A batch: statements without semicolons, GO between batches.
      {"mssql", "SELECT 1\nGO\nSELECT a FROM t\nUPDATE t SET a = 2\nDECLARE @x INT\nGO"},
  });
}

TEST(MsSqlForms, TheSecondFromOfADeleteIsKept) {
  SqlStatement s = parse_one("DELETE FROM a FROM a JOIN b ON a.id = b.id", "mssql");
  const auto& d = std::get<DeleteStatement>(s.node);
  EXPECT_TRUE(d.using_from);
  ASSERT_EQ(d.using_.size(), 1u);
  EXPECT_EQ(d.using_[0].joins.size(), 1u);
}

// ---------------------------------------------------------------- the others

TEST(OtherDialectForms, RoundTrip) {
  expect_round_trips({
      {"sqlite", "SELECT * FROM email WHERE email MATCH 'fts5' ORDER BY rank"},
      {"sqlite", "SELECT a AS 'first', b 'second' FROM t"},
      {"sqlite", "UPDATE OR IGNORE t SET a = a + 1 WHERE b > 0 ORDER BY a LIMIT 10"},
      {"sqlite", "SELECT a FROM t INDEXED BY idx WHERE b IS NOT c AND d ISNULL AND e NOT NULL"},
      {"sqlite", "SELECT a FROM t NOT INDEXED JOIN u ON t.a IS u.a WHERE b NOTNULL"},
      {"sqlite", "SELECT a FROM t WHERE a IN ids AND b NOT IN main.ids OR c IN json_each('[1]')"},
      {"redshift", "SELECT APPROXIMATE COUNT(DISTINCT pricepaid) FROM sales"},
      {"redshift", "SELECT index, element FROM bar AS b, b.data.scalar_array AS element AT index"},
      {"ansi", "SELECT id FROM a UNION CORRESPONDING SELECT id FROM b"},
      {"ansi", "SELECT * FROM a EXCEPT ALL CORRESPONDING BY (id, name) SELECT * FROM b"},
      {"ansi", "UPDATE films SET kind = 'Dramatic' WHERE CURRENT OF c_films"},
      {"generic", "SELECT * FROM (VALUES 5, 2, 4) t(x) UNION CORRESPONDING VALUES 1, 2"},
      {"hive", "SELECT * FROM source TABLESAMPLE (0.1 PERCENT) s JOIN t ON s.a = t.a"},
      {"hive",
       "FROM page_view_stg pvs INSERT OVERWRITE TABLE page_view PARTITION (dt = '2008-06-08', "
       "country) SELECT pvs.viewTime, pvs.userid WHERE pvs.a > 1 INSERT INTO TABLE other "
       "SELECT pvs.userid GROUP BY pvs.userid"},
      {"hive",
       "WITH q1 AS (SELECT key, value FROM src WHERE key = '5') FROM q1 INSERT OVERWRITE TABLE s1 "
       "SELECT *"},
  });
}

TEST(OtherDialectForms, MultiInsertKeepsEveryInsert) {
  SqlStatement s =
      parse_one("FROM src INSERT INTO TABLE a SELECT x INSERT INTO TABLE b SELECT y", "hive");
  const auto& m = std::get<MultiInsertStatement>(s.node);
  ASSERT_EQ(m.from.size(), 1u);
  ASSERT_EQ(m.inserts.size(), 2u);
  EXPECT_EQ(m.inserts[1].table.parts_.at(0).text, "b");
}

TEST(DialectForms, RefusedWithAPosition) {
  expect_refused({
      // Forms of one dialect in a dialect that lacks them.
      {"postgres", "SELECT CONVERT('a' USING utf8)",
       "Expected: ), found: USING at Line: 1, Column: 20"},
      {"mssql", "SELECT a FROM t WHERE MATCH (a) AGAINST ('x')",
       "Expected: end of statement, found: AGAINST at Line: 1, Column: 33"},
      {"postgres", "SELECT a AS 'x' FROM t",
       "Expected: an alias after AS, found: 'x' at Line: 1, Column: 13"},
      {"mysql", "DELETE TOP (1) FROM t",
       "Expected: end of statement, found: FROM at Line: 1, Column: 16"},
      {"mysql", "UPDATE t SET a += 1", "Expected: =, found: + at Line: 1, Column: 16"},
      {"mysql", "SELECT a FROM t WHERE b MATCH 'x'",
       "Expected: end of statement, found: MATCH at Line: 1, Column: 25"},
      {"postgres", "SELECT 1 UNION CORRESPONDING SELECT 2",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: CORRESPONDING at Line: "
       "1, Column: 16"},
      {"postgres", "SELECT APPROXIMATE COUNT(DISTINCT a) FROM t",
       "Expected: end of statement, found: ( at Line: 1, Column: 25"},
      {"postgres", "UPDATE a, b SET a.x = 1", "Expected: SET, found: , at Line: 1, Column: 9"},
      {"mysql", "SELECT 1\nSELECT 2",
       "Expected: end of statement, found: SELECT at Line: 2, Column: 1"},
      {"mssql", "SELECT a FROM t DELETE FROM t",
       "Expected: end of statement, found: DELETE at Line: 1, Column: 17"},
      {"sqlite", "SELECT a FROM t INNER HASH JOIN u ON t.a = u.a",
       "Expected: end of statement, found: INNER at Line: 1, Column: 17"},
      {"mysql", "SELECT a FROM t WHERE a IN ids", "Expected: (, found: ids at Line: 1, Column: 28"},
      {"sqlite", "SELECT a FROM t WHERE a IN 1", "Expected: (, found: 1 at Line: 1, Column: 28"},
      // Malformed forms.
      {"mysql", "SELECT MATCH (a) AGAINST ('x' IN FOO MODE)",
       "Expected: NATURAL LANGUAGE MODE or BOOLEAN MODE, found: FOO at Line: 1, Column: 34"},
      {"mysql", "SELECT MATCH (a) ('x')", "Expected: AGAINST, found: ( at Line: 1, Column: 18"},
      {"mysql", "SELECT CAST(a AS CHAR CHARACTER SET 'x')",
       "Expected: a character set name, found: 'x' at Line: 1, Column: 37"},
      {"mssql", "DELETE FROM t OUTPUT",
       "Expected: an expression, found: EOF at Line: 1, Column: 21"},
      {"mssql", "UPDATE t SET a = 1 WHERE CURRENT OF",
       "Expected: a cursor name, found: EOF at Line: 1, Column: 36"},
      {"hive", "FROM t INSERT INTO TABLE a VALUES (1)",
       "Expected: an INSERT ... SELECT, found: INSERT at Line: 1, Column: 8"},
  });
}

}  // namespace
}  // namespace dururo::sql
