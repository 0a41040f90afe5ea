"""Writes a copy of a TrueType font whose names say "ZELK Sans" where they said "DejaVu Sans".

    python3 rename_family.py SOURCE.ttf TARGET.ttf

A desktop's own font of the same family would take the place of the program's (Qt keeps the
first font of a family it finds), so the program's copies have a family of their own. Only the
name table changes: the family, full, unique and PostScript names; the glyphs, their metrics and
the copyright and licence texts stay as they are. The licence lets a changed font be shipped
under a name without "Bitstream", "Vera", "Arev" or "Tavmjong Bah".
"""
import os
import struct
import sys

OLD, NEW = "DejaVu Sans", "ZELK Sans"
# Family, unique identifier, full name, PostScript name, typographic family, compatible full name.
RENAMED_IDS = {1, 3, 4, 6, 16, 18}


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def renamed_string(raw, platform):
    wide = platform in (0, 3)
    text = raw.decode("utf-16-be" if wide else "latin-1")
    text = text.replace(OLD, NEW).replace(OLD.replace(" ", ""), NEW.replace(" ", ""))
    return text.encode("utf-16-be" if wide else "latin-1")


def renamed_name_table(table):
    version, count, storage_at = struct.unpack(">HHH", table[:6])
    records_end = 6 + 12 * count
    tail = b""   # the language tags of a version 1 table
    if version == 1:
        tag_count = struct.unpack(">H", table[records_end:records_end + 2])[0]
        tail = table[records_end:records_end + 2 + 4 * tag_count]
    storage = table[storage_at:]
    records, strings = [], b""
    for i in range(count):
        platform, encoding, language, name_id, length, offset = struct.unpack(
            ">6H", table[6 + 12 * i:18 + 12 * i])
        raw = storage[offset:offset + length]
        if name_id in RENAMED_IDS:
            raw = renamed_string(raw, platform)
        records.append(struct.pack(">6H", platform, encoding, language, name_id, len(raw), len(strings)))
        strings += raw
    if version == 1:
        # Language tag strings go after the name strings, their offsets moved along.
        tag_count = struct.unpack(">H", tail[:2])[0]
        tags = [struct.unpack(">HH", tail[2 + 4 * i:6 + 4 * i]) for i in range(tag_count)]
        tail = struct.pack(">H", tag_count)
        for length, offset in tags:
            tail += struct.pack(">HH", length, len(strings))
            strings += storage[offset:offset + length]
    header = struct.pack(">HHH", version, count, 6 + 12 * count + len(tail))
    return header + b"".join(records) + tail + strings


def main(source, target):
    with open(source, "rb") as f:
        font = f.read()
    count = struct.unpack(">H", font[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables[tag] = font[offset:offset + length]
    if b"DSIG" in tables:
        sys.exit(f"{source} is signed: a renamed copy would carry a signature that no longer holds")
    tables[b"name"] = renamed_name_table(tables[b"name"])
    head = bytearray(tables[b"head"])
    head[8:12] = b"\0\0\0\0"   # checkSumAdjustment, set below over the whole file
    tables[b"head"] = bytes(head)

    directory, body = b"", b""
    at = 12 + 16 * count
    head_at = 0
    for tag in sorted(tables):
        data = tables[tag]
        if tag == b"head":
            head_at = at
        directory += struct.pack(">4sIII", tag, checksum(data), at, len(data))
        padded = data + b"\0" * (-len(data) % 4)
        body += padded
        at += len(padded)
    out = bytearray(font[:12] + directory + body)
    out[head_at + 8:head_at + 12] = struct.pack(">I", (0xB1B0AFBA - checksum(bytes(out))) & 0xFFFFFFFF)
    # Renamed into place, so that a program starting meanwhile reads the old file or the new one.
    with open(target + ".tmp", "wb") as f:
        f.write(out)
    os.replace(target + ".tmp", target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
