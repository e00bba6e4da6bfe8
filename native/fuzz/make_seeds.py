#!/usr/bin/env python3
"""Writes each fuzz target's seed corpus from what the unit tests already use:
the captured tool outputs in native/tests/data and the string literals of the
test tables. Run again after the tables change; files are named by content."""
import hashlib
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
TESTS = HERE.parent / "tests"

SOURCES = {
    "arp_table": (["arp_table.test.cpp", "sweep.test.cpp"], ["windows/arp-a.txt", "linux/ip-neigh.txt"]),
    "route_table": (["gateway.test.cpp"], ["windows/route-print-two-defaults.txt", "linux/ip-route-default.txt"]),
    "ping_output": (["ping_output.test.cpp"], [p.relative_to(TESTS / "data").as_posix()
                                               for p in sorted((TESTS / "data").glob("*/ping-*.txt"))]),
    "address_rules": (["arp_table.test.cpp", "identity.test.cpp", "action_commands.test.cpp"], []),
    "versions": (["versions.test.cpp"], []),
    "feed": (["feed.test.cpp"], []),
    "download_page": (["download_page.test.cpp"], []),
    "args": (["dispatcher.test.cpp"], []),
    "utf8": (["utf8.test.cpp", "unicode_text.test.cpp"], []),
    "wake_address": (["wake.test.cpp"], []),
    "ssdp": (["recognition_readers.test.cpp"], []),
    "description": (["recognition_readers.test.cpp"], []),
}

# Runs of adjacent C++ string literals, raw or escaped.
LITERAL = r'(?:R"\((?:.|\n)*?\)"|"(?:[^"\\\n]|\\.)*")'
RUN = re.compile(LITERAL + r'(?:\s*' + LITERAL + r')*')
ONE = re.compile(LITERAL)
ESCAPE = re.compile(rb'\\(x[0-9a-fA-F]{1,2}|[0-7]{1,3}|.)', re.S)
SIMPLE = {b"n": b"\n", b"r": b"\r", b"t": b"\t", b"0": b"\0", b"\\": b"\\", b'"': b'"', b"'": b"'"}


def unescape(body: bytes) -> bytes:
    def one(m):
        e = m.group(1)
        if e[:1] == b"x":
            return bytes([int(e[1:], 16)])
        if e[:1].isdigit() and e not in SIMPLE:
            return bytes([int(e, 8) & 0xFF])
        return SIMPLE.get(e, e)
    return ESCAPE.sub(one, body)


def literals(source: str):
    for run in RUN.finditer(source):
        out = b""
        for lit in ONE.findall(run.group(0)):
            out += lit[3:-2].encode() if lit.startswith('R"(') else unescape(lit[1:-1].encode())
        if out and not out.startswith(b"#include") and not out.endswith(b".hpp"):
            yield out


def main():
    for target, (tests, data) in SOURCES.items():
        folder = HERE / "corpus" / target
        folder.mkdir(parents=True, exist_ok=True)
        seeds = [(TESTS / "data" / d).read_bytes() for d in data]
        for t in tests:
            seeds += literals((TESTS / t).read_text(encoding="utf-8"))
        for seed in seeds:
            (folder / ("seed-" + hashlib.sha1(seed).hexdigest()[:16])).write_bytes(seed)


if __name__ == "__main__":
    main()
