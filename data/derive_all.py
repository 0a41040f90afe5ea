#!/usr/bin/env python3
"""Rewrites every derived table under data/tables from data/inputs, in dependency order.

    python3 data/derive_all.py           rewrite the derived CSV files
    python3 data/derive_all.py --check   only report derived files that are out of date

The build runs the check and stops when a derived file is out of date, so an edit of an
input always goes together with the regenerated tables.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import derive_chemicals  # noqa: E402
import derive_infil  # noqa: E402
import derive_lctv  # noqa: E402
import zelkdata as z  # noqa: E402

# LCTV reads the constituent tables, so it comes last.
STEPS = [derive_chemicals, derive_infil, derive_lctv]


def derived_table_names():
    return ["Chemical Data", "SourceBridge", "DChemicals", "Climate", "Infil", "LCTV"]


def stale_tables():
    """Names of derived tables whose committed CSV differs from a fresh derivation."""
    stale = []
    for step in STEPS:
        for table, (header, rows) in step.derive().items():
            path = os.path.join(z.TABLES_DIR, table + ".csv")
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    current = f.read()
            except FileNotFoundError:
                current = None
            if current != z.csv_text(header, rows):
                stale.append(table)
    return stale


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="report out-of-date tables only")
    args = parser.parse_args()
    if args.check:
        stale = stale_tables()
        for table in stale:
            print(f"out of date: tables/{table}.csv", file=sys.stderr)
        return 1 if stale else 0
    for step in STEPS:
        step.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
