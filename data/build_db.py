#!/usr/bin/env python3
"""Builds the analysis database zelk.mdb (SQLite) from the text sources in data/.

    python3 data/build_db.py --out <path>

1. Checks that the derived tables are up to date (see derive_all.py).
2. Creates every table and view of schema.sql in a new database.
3. Loads tables/<table name>.csv into each table that has such a file. The header must
   list the table's columns in the table's order; values are converted to the column's
   declared type; an unquoted empty field is NULL, "" the empty text.
The same sources always give the same file, byte for byte.
"""

import argparse
import os
import sqlite3
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import derive_all  # noqa: E402
import zelkdata as z  # noqa: E402


class BuildError(Exception):
    pass


def convert(value, declared_type, where):
    if value is None:
        return None
    kind = declared_type.split()[0].upper() if declared_type else "TEXT"
    if kind == "TEXT":
        return value
    text = value.strip()
    if text == "":
        raise BuildError(f"{where}: empty text in a {kind} column (leave the field unquoted for NULL)")
    try:
        if kind == "INTEGER":
            number = float(text)
            if number != int(number):
                raise ValueError
            return int(number)
        if kind == "REAL":
            return float(text)
    except ValueError:
        raise BuildError(f"{where}: {value!r} is not a valid {kind}") from None
    raise BuildError(f"{where}: unsupported column type {declared_type!r}")


def load_tables(db):
    tables = [r[0] for r in db.execute(
        "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
    known = set(tables)
    for name in sorted(os.listdir(z.TABLES_DIR)):
        if name.endswith(".csv") and name[:-4] not in known:
            raise BuildError(f"tables/{name} names no table of schema.sql")
    counts = {}
    for table in tables:
        path = os.path.join(z.TABLES_DIR, table + ".csv")
        if not os.path.exists(path):
            counts[table] = 0
            continue
        columns = [(r[1], r[2]) for r in db.execute(f"PRAGMA table_info([{table}])")]
        header, rows = z.read_csv(path)
        if header != [c for c, _ in columns]:
            raise BuildError(f"tables/{table}.csv: header {header} differs from the columns "
                             f"{[c for c, _ in columns]}")
        values = []
        for k, row in enumerate(rows, start=2):
            values.append([convert(v, t, f"tables/{table}.csv:{k}:{c}")
                           for v, (c, t) in zip(row, columns)])
        placeholders = ",".join("?" * len(columns))
        db.executemany(f"INSERT INTO [{table}] VALUES ({placeholders})", values)
        counts[table] = len(values)
    return counts


def build(out_path):
    stale = derive_all.stale_tables()
    if stale:
        raise BuildError("derived tables out of date: " + ", ".join(stale)
                         + "; run python3 data/derive_all.py")
    with open(os.path.join(z.DATA_DIR, "schema.sql"), encoding="utf-8") as f:
        schema = f.read()
    out_dir = os.path.dirname(os.path.abspath(out_path))
    os.makedirs(out_dir, exist_ok=True)
    fd, tmp_path = tempfile.mkstemp(prefix=".zelk-", suffix=".mdb", dir=out_dir)
    os.close(fd)
    os.unlink(tmp_path)
    try:
        db = sqlite3.connect(tmp_path)
        try:
            db.executescript(schema)
            with db:
                counts = load_tables(db)
        finally:
            db.close()
        os.replace(tmp_path, out_path)
    except BaseException:
        if os.path.exists(tmp_path):
            os.unlink(tmp_path)
        raise
    return counts


def main():
    parser = argparse.ArgumentParser(description="Build zelk.mdb from data/.")
    parser.add_argument("--out", required=True, help="path of the database to write")
    parser.add_argument("--verbose", action="store_true", help="list the rows loaded per table")
    args = parser.parse_args()
    try:
        counts = build(args.out)
    except (BuildError, z.CsvError, ValueError, sqlite3.Error) as e:
        print(f"build_db.py: {e}", file=sys.stderr)
        return 1
    if args.verbose:
        for table, n in sorted(counts.items()):
            print(f"{n:6d}  {table}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
