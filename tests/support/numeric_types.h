// The 55 numeric type kinds a differentiable cast may target, by the
// spelling the printer gives them, and the two unsigned forms that are not
// numeric kinds. Shared by the parser's and the engine's tests.
#pragma once

#include <array>
#include <string_view>

namespace dururo::testing {

inline constexpr std::array<std::string_view, 55> kNumericTypeSpellings = {
    "NUMERIC",
    "DECIMAL",
    "BIGNUMERIC",
    "BIGDECIMAL",
    "DEC",
    "FLOAT",
    "FLOAT UNSIGNED",
    "TINYINT",
    "TINYINT UNSIGNED",
    "UTINYINT",
    "INT2",
    "INT2 UNSIGNED",
    "SMALLINT",
    "SMALLINT UNSIGNED",
    "USMALLINT",
    "MEDIUMINT",
    "MEDIUMINT UNSIGNED",
    "INT",
    "INT4",
    "INT8",
    "Int16",
    "Int32",
    "INT64",
    "Int128",
    "Int256",
    "INTEGER",
    "INT UNSIGNED",
    "INT4 UNSIGNED",
    "INTEGER UNSIGNED",
    "HUGEINT",
    "UHUGEINT",
    "UInt8",
    "UInt16",
    "UInt32",
    "UInt64",
    "UInt128",
    "UInt256",
    "BIGINT",
    "BIGINT UNSIGNED",
    "UBIGINT",
    "INT8 UNSIGNED",
    "SIGNED",
    "SIGNED INTEGER",
    "UNSIGNED",
    "UNSIGNED INTEGER",
    "FLOAT4",
    "Float32",
    "FLOAT64",
    "REAL",
    "REAL UNSIGNED",
    "FLOAT8",
    "DOUBLE",
    "DOUBLE UNSIGNED",
    "DOUBLE PRECISION",
    "DOUBLE PRECISION UNSIGNED",
};

inline constexpr std::array<std::string_view, 2> kUnsignedExactSpellings = {"DECIMAL UNSIGNED",
                                                                            "DEC UNSIGNED"};

}  // namespace dururo::testing
