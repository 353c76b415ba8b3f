#!/usr/bin/env python3
"""Decodes a channel request body with nothing but the standard library.

usage: decode_body.py CODE_TABLE BODY_FILE
Prints the JSON the body carries (compact, keys in their order), or exits 1.
"""
import base64
import gzip
import json
import sys


def main():
    table = sys.argv[1]
    with open(sys.argv[2], "rb") as f:
        body = f.read()
    framed = gzip.decompress(body).decode("ascii")
    if not (framed.startswith("x") and framed.endswith("y")):
        sys.exit(1)
    codes = framed[1:-1].split("_")
    chars = bytes((int(n) - ord(table[i % 64])) & 0xFFFF for i, n in enumerate(codes))
    payload = base64.b64decode(chars.replace(b"\r\n", b""), validate=True)
    value = json.loads(payload.decode("utf-8"), object_pairs_hook=lambda pairs: dict(pairs))
    sys.stdout.write(json.dumps(value, ensure_ascii=False, separators=(",", ":")))


if __name__ == "__main__":
    main()
