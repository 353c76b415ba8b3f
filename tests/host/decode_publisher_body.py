#!/usr/bin/env python3
"""Decodes publisher request bodies on its own, to check what the SDK sends.

Usage: decode_publisher_body.py TABLE_FILE BODIES_FILE
TABLE_FILE holds the 64 characters of the code table; BODIES_FILE one framed
body per line. Prints one compact JSON object per body, or "ERROR <why>".
"""
import base64
import json
import sys


def decode(framed, table):
    if len(framed) < 2 or framed[0] != "x" or framed[-1] != "y":
        raise ValueError("not framed by x and y")
    parts = framed[1:-1].split("_")
    chars = []
    for i, part in enumerate(parts):
        if not part.isdigit():
            raise ValueError("part %d is not a number" % i)
        chars.append(chr((int(part) - ord(table[i % 64])) & 0xFFFF))
    text = "".join(chars)
    # Lines of 64 Base64 characters, joined by CR LF, none after the last line.
    lines = text.split("\r\n")
    for line in lines[:-1]:
        if len(line) != 64:
            raise ValueError("a Base64 line is %d characters long" % len(line))
    raw = base64.b64decode("".join(lines), validate=True)
    return json.loads(raw.decode("utf-8"))


def main():
    with open(sys.argv[1], encoding="ascii") as f:
        table = f.read()
    if len(table) != 64 or len(set(table)) != 64:
        print("ERROR bad table")
        return 1
    with open(sys.argv[2], encoding="utf-8") as f:
        bodies = f.read().split("\n")
    if bodies and bodies[-1] == "":
        bodies.pop()
    for body in bodies:
        try:
            print(json.dumps(decode(body, table), ensure_ascii=False, separators=(",", ":")))
        except Exception as e:  # report and go on with the next body
            print("ERROR %s" % e)
    return 0


if __name__ == "__main__":
    sys.exit(main())
