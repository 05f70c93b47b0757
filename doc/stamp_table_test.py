#!/usr/bin/env python3
"""Checks the README's table of build stamps against the list of stamps.

  stamp_table_test.py --stamps orchard/base/build/stamps.inc --readme README.md

Every line ORCHARD_BUILD_STAMP_ENTRY(variable, LINK_NAME, default) // meaning
of the list must be one row of the table, in the same order, with the same
link name, variable, cache variable (ORCHARD<LINK_NAME>, none for
_BUILD_TARGET, which comes from LABEL), default and meaning; and the table
has no other rows. Exits 0 when they agree, 1 otherwise.
"""

import argparse
import re
import sys

ENTRY = re.compile(r'ORCHARD_BUILD_STAMP_ENTRY\(([a-z_]+), (_[A-Z_]+), ("[^"]*"|nullptr)\)'
                   r'\s*//\s*(.*)$')
ROW = re.compile(r"\| `(_[A-Z_]+)` \| `build::([a-z_]+)` \| (.*?) \| (.*?) \| (.*) \|$")
LABEL_ONLY = "_BUILD_TARGET"


def stamp_entries(path):
    entries = []
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        if line.startswith("ORCHARD_BUILD_STAMP_ENTRY("):
            match = ENTRY.match(line.rstrip("\n"))
            if not match:
                raise ValueError("%s:%d: not an entry with a meaning: %r" % (path, number, line))
            entries.append(match.groups())
    if not entries:
        raise ValueError("%s: no stamps" % path)
    return entries


def expected_row(variable, link, default, meaning):
    cache = "(from `LABEL` only)" if link == LABEL_ONLY else "`ORCHARD%s`" % link
    shown = "none (reads as 0)" if default == "nullptr" else "`%s`" % default.strip('"')
    return (link, variable, cache, shown, meaning)


def table_rows(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    header = lines.index("| stamp | variable | cache variable | default | what it holds |")
    rows = []
    for number in range(header + 2, len(lines)):
        if not lines[number].startswith("|"):
            break
        match = ROW.match(lines[number])
        if not match:
            raise ValueError("%s:%d: not a stamp row: %r" % (path, number + 1, lines[number]))
        rows.append(match.groups())
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--stamps", required=True)
    parser.add_argument("--readme", required=True)
    args = parser.parse_args()
    try:
        want = [expected_row(*entry) for entry in stamp_entries(args.stamps)]
        got = table_rows(args.readme)
    except ValueError as error:
        print("FAIL: %s" % error, file=sys.stderr)
        return 1
    if got == want:
        print("%s: the table lists the %d stamps of %s" % (args.readme, len(want), args.stamps))
        return 0
    for row in want:
        if row not in got:
            print("FAIL: the table lacks, or differs from, %r" % (row,), file=sys.stderr)
    for row in got:
        if row not in want:
            print("FAIL: the table has %r, which the list does not" % (row,), file=sys.stderr)
    if sorted(got) == sorted(want):
        print("FAIL: the rows are out of the list's order", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
