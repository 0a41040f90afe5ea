"""Shared helpers of the database build: the CSV dialect of data/, rounding, CAS numbers.

CSV dialect (every file under data/tables and data/inputs):
- UTF-8 text, comma separated, one header row holding the column names;
- a field that contains a comma, a double quote, a line break or blanks at either end is
  enclosed in double quotes, with every double quote inside doubled;
- an empty field that is not quoted is NULL; a quoted empty field ("") is the empty text;
- blanks inside a field are kept exactly (template lines are fixed-column text).
"""

import math
import os

DATA_DIR = os.path.dirname(os.path.abspath(__file__))
TABLES_DIR = os.path.join(DATA_DIR, "tables")
INPUTS_DIR = os.path.join(DATA_DIR, "inputs")


class CsvError(Exception):
    pass


def parse_csv(text, path="<csv>"):
    """Returns a list of rows; each row is a list of str (None for NULL)."""
    rows = []
    row = []
    field = []
    quoted = False      # the current field began with a quote
    in_quotes = False   # inside the quoted part
    touched = False     # the current field has any content or quotes
    i = 0
    n = len(text)
    line = 1

    def end_field():
        nonlocal field, quoted, touched
        value = "".join(field)
        row.append(value if (quoted or value != "") else None)
        field = []
        quoted = False
        touched = False

    while i < n:
        c = text[i]
        if in_quotes:
            if c == '"':
                if i + 1 < n and text[i + 1] == '"':
                    field.append('"')
                    i += 2
                    continue
                in_quotes = False
            else:
                if c == "\n":
                    line += 1
                field.append(c)
            i += 1
            continue
        if c == '"':
            if touched:
                raise CsvError(f"{path}:{line}: quote inside an unquoted field")
            quoted = in_quotes = touched = True
        elif c == ",":
            end_field()
        elif c == "\r" and i + 1 < n and text[i + 1] == "\n":
            i += 1
            continue
        elif c == "\n":
            end_field()
            rows.append(row)
            row = []
            line += 1
        else:
            if quoted:
                raise CsvError(f"{path}:{line}: text after a closing quote")
            field.append(c)
            touched = True
        i += 1
    if in_quotes:
        raise CsvError(f"{path}: unterminated quoted field")
    if touched or row:
        end_field()
        rows.append(row)
    return rows


def read_csv(path):
    """Returns (header, rows) of a CSV file of the data/ dialect."""
    with open(path, encoding="utf-8", newline="") as f:
        rows = parse_csv(f.read(), path)
    if not rows:
        raise CsvError(f"{path}: no header row")
    header = rows[0]
    if any(h is None for h in header):
        raise CsvError(f"{path}: empty column name in the header")
    for k, r in enumerate(rows[1:], start=2):
        if len(r) != len(header):
            raise CsvError(f"{path}: row {k} has {len(r)} fields, the header {len(header)}")
    return header, rows[1:]


def read_dicts(path):
    header, rows = read_csv(path)
    return [dict(zip(header, r)) for r in rows]


def format_field(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        raise TypeError("booleans are stored as texts")
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return format_number(value)
    text = str(value)
    if text == "" or any(ch in text for ch in ',"\r\n') or text != text.strip():
        return '"' + text.replace('"', '""') + '"'
    return text


def format_number(x):
    """Shortest text that reads back as the same double; whole numbers without '.0'."""
    if math.isnan(x) or math.isinf(x):
        raise ValueError("not a finite number")
    if x == int(x) and abs(x) < 1e15:
        return str(int(x))
    return repr(x)


def csv_text(header, rows):
    lines = [",".join(format_field(h) for h in header)]
    for r in rows:
        lines.append(",".join(format_field(v) for v in r))
    return "\n".join(lines) + "\n"


def write_csv(path, header, rows):
    text = csv_text(header, rows)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def round_sig(x, digits):
    """x rounded to the given number of significant digits (None stays None)."""
    if x is None:
        return None
    if x == 0:
        return 0.0
    return float(f"{x:.{digits - 1}e}")


def num(text):
    """A number field of an input file: None when empty."""
    if text is None or text.strip() == "":
        return None
    return float(text)


def cas_number(cas_str):
    """'71-43-2' -> 71432, after checking the CAS check digit."""
    parts = cas_str.split("-")
    if len(parts) != 3 or not all(p.isdigit() for p in parts) or len(parts[1]) != 2 or len(parts[2]) != 1:
        raise ValueError(f"malformed CAS number {cas_str!r}")
    digits = parts[0] + parts[1]
    total = sum(int(d) * w for w, d in enumerate(reversed(digits), start=1))
    if total % 10 != int(parts[2]):
        raise ValueError(f"CAS number {cas_str!r} fails its check digit")
    return int(digits + parts[2])


def format_cas(number):
    """71432 -> '71-43-2' (hyphens before the last three digits and before the last digit)."""
    s = str(number)
    return f"{s[:-3]}-{s[-3:-1]}-{s[-1]}"
