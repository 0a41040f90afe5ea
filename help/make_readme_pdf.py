#!/usr/bin/env python3
"""Builds ReadMe.pdf from ReadMe.txt: a plain one-column PDF with the standard
Helvetica fonts, no outside libraries. Run from this folder: python3 make_readme_pdf.py"""
import textwrap

PAGE_W, PAGE_H, MARGIN, LEADING = 612, 792, 72, 14
WRAP = 88


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def layout(lines):
    """Yields pages, each a list of (font, size, text) lines."""
    page, y = [], PAGE_H - MARGIN
    first = True
    for raw in lines:
        raw = raw.rstrip()
        if first:
            items, first = [("F2", 16, raw)], False
        elif not raw:
            items = [("F1", 11, "")]
        elif not raw.startswith("-") and len(raw) < 40 and not raw.endswith("."):
            items = [("F2", 12, raw)]
        else:
            indent = "    " if raw.startswith("-") else ""
            wrapped = textwrap.wrap(raw, WRAP, subsequent_indent=indent + "  " if indent else "")
            items = [("F1", 11, w) for w in wrapped]
        for item in items:
            if y < MARGIN:
                yield page
                page, y = [], PAGE_H - MARGIN
            page.append((item, y))
            y -= LEADING + (6 if item[0] == "F2" else 0)
    if page:
        yield page


def build(lines):
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    font1 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    font2 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    pages_id = add(None)
    kids = []
    for page in layout(lines):
        ops = []
        for (font, size, text), y in page:
            if text:
                ops.append(f"BT /{font} {size} Tf {MARGIN} {y} Td ({escape(text)}) Tj ET")
        stream = "\n".join(ops).encode("cp1252")
        content = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
        kids.append(add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R "
                         "/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> >>"
                         % (pages_id, PAGE_W, PAGE_H, content, font1, font2)).encode()))
    objects[pages_id - 1] = ("<< /Type /Pages /Kids [%s] /Count %d >>"
                             % (" ".join(f"{k} 0 R" for k in kids), len(kids))).encode()
    catalog = add(("<< /Type /Catalog /Pages %d 0 R >>" % pages_id).encode())
    info = add(b"<< /Title (ZELK Read Me) /Producer (make_readme_pdf.py) >>")

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += (b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n"
            % (len(objects) + 1, catalog, info, xref))
    return bytes(out)


if __name__ == "__main__":
    with open("ReadMe.txt", encoding="utf-8") as source:
        lines = source.read().splitlines()
    with open("ReadMe.pdf", "wb") as target:
        target.write(build(lines))
