#!/usr/bin/env python3
"""Checks that the OPTIONS of varnlet(1) are exactly the tool's flags.

  man_page_options_test.py --tool PATH --page varnlet.1

Asks the tool for its flags with -helpxml and compares them with the options
that the OPTIONS section of the page heads with .TP: every flag must be
documented (a boolean one with its no-form too), and the page may document
nothing else besides the request names that the flag library answers.
Exits 0 when they agree, 1 otherwise.
"""

import argparse
import re
import sys
import xml.etree.ElementTree as ET

from man_options import option_headings, run_for_help

# Names that the flag library answers without declaring them.
REQUESTS = {"help", "helpshort", "helpfull", "helpxml", "only_check_args"}


def tool_flags(tool):
    """Name to type of every flag the tool lists in its XML help."""
    run = run_for_help([tool, "-helpxml"])
    if run.returncode != 2:
        sys.exit("FAIL: %s -helpxml: exit status %d, want 2\n%s"
                 % (tool, run.returncode, run.stderr.decode(errors="replace")))
    root = ET.fromstring(run.stdout)
    return {flag.findtext("name"): flag.findtext("type") for flag in root.iter("flag")}


def documented_options(page):
    """The option names in the .TP headings of the OPTIONS section."""
    names = set()
    for heading in option_headings(page):
        names.update(re.findall(r"\\-([A-Za-z_]+)", heading))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--page", required=True)
    args = parser.parse_args()
    flags = tool_flags(args.tool)
    if not flags:
        sys.exit("FAIL: %s -helpxml lists no flags" % args.tool)
    want = set(flags) | REQUESTS | {"no" + n for n, t in flags.items() if t == "bool"}
    got = documented_options(args.page)
    status = 0
    for name in sorted(want - got):
        print("FAIL: -%s is not documented under OPTIONS" % name, file=sys.stderr)
        status = 1
    for name in sorted(got - want):
        print("FAIL: OPTIONS documents -%s, which the tool does not have" % name,
              file=sys.stderr)
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
