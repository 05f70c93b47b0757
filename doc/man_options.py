"""The OPTIONS section of a manual page and the help of the program it
documents, as the page checks of the project read them.

A page check runs the program for its own list of options and compares it
with the option names that the page heads with .TP under OPTIONS; how a
heading spells a name differs between the pages, so this module hands back
the heading lines and leaves the names to the check.
"""

import subprocess


def option_headings(page):
    """The lines that follow a .TP in the OPTIONS section of the page file."""
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index(".SH OPTIONS")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    return [lines[i + 1] for i in range(start, end - 1) if lines[i] == ".TP"]


def run_for_help(argv):
    """Runs argv with no input and returns the finished run, its standard
    output and standard error kept apart as bytes."""
    return subprocess.run(argv, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
