#!/usr/bin/env python3
"""Checks that the OPTIONS of varnlet-record(1) are exactly the recorder's.

  recorder_page_options_test.py --recorder PATH --page varnlet-record.1

Runs the recorder with --help (which must exit 0 with its usage line first)
and compares the options its option lines name ("  -o FILE, --output=FILE
...") with those the OPTIONS section of the page heads with .TP.
Exits 0 when they agree, 1 otherwise.
"""

import argparse
import re
import sys

from man_options import option_headings, run_for_help

USAGE = "usage: varnlet-record -o FILE -- COMMAND [ARG...]"


def help_options(recorder):
    """The options named at the start of the option lines of --help."""
    run = run_for_help([recorder, "--help"])
    text = run.stdout.decode()
    if run.returncode != 0 or not text.startswith(USAGE + "\n"):
        sys.exit("FAIL: %s --help: exit status %d, output:\n%s"
                 % (recorder, run.returncode, text))
    names = set()
    for line in text.split("\n"):
        match = re.match(r"  (-\S.*?)(?:\s{2,}|$)", line)
        if match:
            names.update(re.findall(r"(--?[a-z]+)", match.group(1)))
    return names


def page_options(page):
    """The options in the .TP headings of the OPTIONS section."""
    names = set()
    for heading in option_headings(page):
        for dashes, name in re.findall(r"((?:\\-){1,2})([a-z]+)", heading):
            names.add("-" * (len(dashes) // 2) + name)
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--page", required=True)
    args = parser.parse_args()
    have = help_options(args.recorder)
    documented = page_options(args.page)
    if not have:
        sys.exit("FAIL: no option lines in %s --help" % args.recorder)
    failed = False
    for name in sorted(have - documented):
        print("FAIL: %s is not in the OPTIONS of %s" % (name, args.page))
        failed = True
    for name in sorted(documented - have):
        print("FAIL: %s documents %s, which --help does not list" % (args.page, name))
        failed = True
    if failed:
        sys.exit(1)
    print("ok: %s" % ", ".join(sorted(have)))


if __name__ == "__main__":
    main()
