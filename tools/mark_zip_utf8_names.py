#!/usr/bin/python3
"""Marks the non-ASCII names of a zip as UTF-8, in place.

Info-ZIP's zip stores a name's UTF-8 bytes as they are but leaves the
archive's "language encoding" flag (general purpose bit 11) unset, so an
unzipper reads them in its own code page: Windows shows 읽어보기.txt as
mojibake. This sets the flag on every entry whose name is not ASCII, in the
local header and the central directory, and changes nothing else: the bytes
stay as reproducible as zip made them.

Usage: mark_zip_utf8_names.py ZIP
"""

import struct
import sys

UTF8_FLAG = 1 << 11


def main(path):
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        end = data.rfind(b"PK\x05\x06")
        if end < 0:
            sys.exit(f"{path}: no end of central directory")
        count, _, central = struct.unpack_from("<HII", data, end + 10)
        at = central
        for _ in range(count):
            if data[at:at + 4] != b"PK\x01\x02":
                sys.exit(f"{path}: central directory damaged at {at}")
            name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, at + 28)
            (local,) = struct.unpack_from("<I", data, at + 42)
            name = bytes(data[at + 46:at + 46 + name_len])
            if not name.isascii():
                name.decode("utf-8")  # a name that is not UTF-8 is an error
                for flags_at in (at + 8, local + 6):
                    (flags,) = struct.unpack_from("<H", data, flags_at)
                    struct.pack_into("<H", data, flags_at, flags | UTF8_FLAG)
            at += 46 + name_len + extra_len + comment_len
        f.seek(0)
        f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: mark_zip_utf8_names.py ZIP")
    main(sys.argv[1])
