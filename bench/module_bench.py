#!/usr/bin/env python3
"""Times the module's functions from Python against plain-Python work over the
same texts, and prints a table.

Run from a build tree:
    PYTHONPATH=build/package python3 bench/module_bench.py [--corpus DIR]
"""

import argparse
import json
import os
import re
import sys
import timeit

import dururo

FALLBACK_QUERY = """select
        l_returnflag,
        l_linestatus,
        sum(l_quantity) as sum_qty,
        sum(l_extendedprice * (1 - l_discount)) as sum_disc_price,
        avg(l_discount) as avg_disc,
        count(*) as count_order
from
        lineitem
where
        l_shipdate <= date '1998-12-01'
group by
        l_returnflag,
        l_linestatus
order by
        l_returnflag,
        l_linestatus"""

MARKER_QUERY = """SELECT region,
       grad(price * quantity * (1 - discount), price) AS d_price,
       grad(exp(-rate * t) * sin(omega * t), t) AS d_t,
       jvp(sqrt(x * x + y * y), x, dx) AS dir_x
FROM   sales
WHERE  quantity > 0"""

MARKER_PATTERN = re.compile(r"\b(?:grad|jvp)\s*\(", re.IGNORECASE)


def corpus_queries(directory):
    path = os.path.join(directory, "tpch.jsonl")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as lines:
        return [json.loads(line)["sql"] for line in lines if line.strip()]


def time_per_call(function, target_seconds=0.2):
    """Microseconds per call, the best of five runs."""
    number, _ = timeit.Timer(function).autorange()
    number = max(1, int(number * target_seconds / 0.2))
    best = min(timeit.Timer(function).repeat(repeat=5, number=number))
    return best / number * 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_corpus = os.path.join(os.path.dirname(__file__), "..", "..", "shared", "corpus")
    parser.add_argument("--corpus", default=os.environ.get("DURURO_CORPUS_DIR", default_corpus))
    args = parser.parse_args()

    queries = corpus_queries(args.corpus)
    plain = queries[0] if queries else FALLBACK_QUERY
    all_plain = "\n;\n".join(queries) if queries else FALLBACK_QUERY
    expression = "exp(-rate * t) * sin(omega * t) / (1 + t * t)"

    assert dururo.rewrite_sql(plain) == plain
    rows = [
        ("rewrite_sql, marker-free query (%d bytes)" % len(plain), lambda: dururo.rewrite_sql(plain)),
        ("  baseline: str.replace over it", lambda: plain.replace("grad(", "grad(")),
        ("  baseline: re.search for a marker", lambda: MARKER_PATTERN.search(plain)),
        (
            "rewrite_sql, all TPC-H queries (%d bytes)" % len(all_plain),
            lambda: dururo.rewrite_sql(all_plain),
        ),
        ("  baseline: re.search for a marker", lambda: MARKER_PATTERN.search(all_plain)),
        (
            "rewrite_sql, three markers (%d bytes)" % len(MARKER_QUERY),
            lambda: dururo.rewrite_sql(MARKER_QUERY),
        ),
        (
            "  baseline: re.sub of the markers",
            lambda: MARKER_PATTERN.sub("(", MARKER_QUERY),
        ),
        ("differentiate_sql, %r" % expression, lambda: dururo.differentiate_sql(expression, "t")),
        ("  baseline: str.split + join of it", lambda: " ".join(expression.split())),
        ("supported_functions()", dururo.supported_functions),
        ("  baseline: sorted() of 15 names", lambda: sorted(dururo.__all__ + ["a"] * 6)),
    ]

    print(f"Python {sys.version.split()[0]}, corpus: {'yes' if queries else 'absent'}")
    width = max(len(name) for name, _ in rows)
    print(f"{'case':<{width}}  {'us/call':>10}")
    print("-" * (width + 12))
    for name, function in rows:
        print(f"{name:<{width}}  {time_per_call(function):>10.2f}")


if __name__ == "__main__":
    main()
