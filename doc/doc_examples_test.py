#!/usr/bin/env python3
"""Runs the examples of README.md and varnlet(1) and compares their output.

  doc_examples_test.py --tool PATH --readme README.md --page varnlet.1

An example is a command and the output it shows:

- README.md: every ```console block. A line that starts with "$ " is a
  command; the lines after it, up to the next command or the end of the
  block, are its expected output, standard output and standard error
  together.
- varnlet(1): every .EX/.EE block whose first line starts with "$ ", read
  the same way once the roff escapes are undone. A block that shows output
  without a command is left alone.
- The scenario table of README.md: the command written in backquotes just
  above the table (it holds NAME) is run for every row's scenario; the line
  shown in the row must be one of the lines written, and the exit status
  must be the row's.

Each command runs through "sh -c", with the tool's directory first on PATH
(so that "varnlet" is the tool and its usage header reads "Usage of
varnlet:"), in a fresh directory per block, with TZ=America/Los_Angeles and,
unless the command calls faketime itself, under
"faketime -f '2021-06-01 12:00:00'". The output is compared byte for byte;
a difference is shown as a diff. Exits 0 when every example holds, 1
otherwise.
"""

import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile

ZONE = "America/Los_Angeles"
FROZEN = "2021-06-01 12:00:00"

# The roff escapes that examples may hold, and what they stand for.
ROFF_ESCAPES = {
    "\\-": "-",
    "\\e": "\\",
    "\\&": "",
    "\\(aq": "'",
    "\\(dq": '"',
    "\\(ti": "~",
    "\\(ha": "^",
    "\\(rs": "\\",
}
ROFF_ESCAPE = re.compile(r"\\(\(..|.)")


class Example:
    """One command with the output it shows, and where it stands."""

    def __init__(self, where, command):
        self.where = where
        self.command = command
        self.output = []


def parse_session(where, lines, first_line):
    """Splits the lines of one block into examples; the block's first line
    must be a command."""
    examples = []
    for offset, line in enumerate(lines):
        if line.startswith("$ "):
            examples.append(Example("%s:%d" % (where, first_line + offset), line[2:]))
        elif not examples:
            raise ValueError("%s:%d: output before the first command: %r"
                             % (where, first_line + offset, line))
        else:
            examples[-1].output.append(line)
    return examples


def fenced_blocks(path, is_opening, closing):
    """The blocks of a file from a line that `is_opening` accepts to the next
    line `closing`: (line number of the first line inside, its lines)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        if is_opening(lines[i]):
            end = lines.index(closing, i + 1)
            yield i + 2, lines[i + 1:end]
            i = end
        i += 1


def readme_sessions(path):
    """The ```console blocks of a Markdown file, each a list of examples."""
    return [parse_session(path, block, first)
            for first, block in fenced_blocks(
                path, lambda line: line.strip() == "```console", "```")]


def unescape_roff(where, line):
    """The text that a line of an .EX block shows."""
    if line.startswith(".") or line.startswith("'"):
        raise ValueError("%s: a request inside an example: %r" % (where, line))

    def replace(match):
        escape = match.group(0)
        if escape not in ROFF_ESCAPES:
            raise ValueError("%s: unknown escape %s in an example" % (where, escape))
        return ROFF_ESCAPES[escape]

    return ROFF_ESCAPE.sub(replace, line)


def page_sessions(path):
    """The .EX/.EE blocks of a manual page that start with a command."""
    sessions = []
    for first, raw in fenced_blocks(path, lambda line: line == ".EX", ".EE"):
        block = [unescape_roff("%s:%d" % (path, first + k), line)
                 for k, line in enumerate(raw)]
        if block and block[0].startswith("$ "):
            sessions.append(parse_session(path, block, first))
    return sessions


def scenario_rows(path):
    """The command template above the scenario table and the table's rows
    as (line number, name, shown line, exit status)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index("## Scenarios")
    header = next(i for i in range(start, len(lines)) if lines[i].startswith("| `-a` |"))
    templates = [t for line in lines[start:header] for t in re.findall(r"`([^`]*NAME[^`]*)`", line)]
    if len(templates) != 1:
        raise ValueError("%s: want one command with NAME above the scenario table, found %r"
                         % (path, templates))
    rows = []
    for i in range(header + 2, len(lines)):
        if not lines[i].startswith("|"):
            break
        match = re.fullmatch(r"\| `([A-Z_]+)` \| .*<br>`(.*)` \| (\d+) \|", lines[i])
        if not match:
            raise ValueError("%s:%d: a scenario row not of the form "
                             "| `NAME` | text<br>`line` | status |" % (path, i + 1))
        rows.append((i + 1, match.group(1), match.group(2), int(match.group(3))))
    return templates[0], rows


def run(command, directory, tool_dir):
    """Runs a command as an example does; returns its exit status and its
    standard output and standard error together."""
    env = dict(os.environ)
    env["PATH"] = tool_dir + os.pathsep + env.get("PATH", "")
    env["TZ"] = ZONE
    env["LC_ALL"] = "C"
    # faketime preloads its library ahead of a sanitizer runtime, which
    # AddressSanitizer refuses unless told not to check the order.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                 "verify_asan_link_order=0"]))
    argv = ["sh", "-c", command]
    if "faketime" not in command:
        argv = ["faketime", "-f", FROZEN] + argv
    done = subprocess.run(argv, cwd=directory, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return done.returncode, done.stdout.decode("utf-8", errors="replace")


def check_sessions(sessions, tool_dir):
    failures = 0
    for session in sessions:
        with tempfile.TemporaryDirectory(prefix="doc-example-") as directory:
            for example in session:
                want = "".join(line + "\n" for line in example.output)
                _, got = run(example.command, directory, tool_dir)
                if got == want:
                    continue
                failures += 1
                print("FAIL: %s: $ %s" % (example.where, example.command), file=sys.stderr)
                sys.stderr.writelines(difflib.unified_diff(
                    want.splitlines(keepends=True), got.splitlines(keepends=True),
                    "shown", "written"))
                if got and not got.endswith("\n"):
                    print("\n(the output does not end with a line feed)", file=sys.stderr)
    return failures


def check_scenarios(path, tool_dir):
    template, rows = scenario_rows(path)
    if not rows:
        print("FAIL: %s: the scenario table has no rows" % path, file=sys.stderr)
        return 1
    failures = 0
    with tempfile.TemporaryDirectory(prefix="doc-example-") as directory:
        for line_number, name, shown, status in rows:
            command = template.replace("NAME", name)
            got_status, got = run(command, directory, tool_dir)
            if shown in got.split("\n") and got_status == status:
                continue
            failures += 1
            print("FAIL: %s:%d: $ %s" % (path, line_number, command), file=sys.stderr)
            if got_status != status:
                print("  exit status %d, the table says %d" % (got_status, status),
                      file=sys.stderr)
            if shown not in got.split("\n"):
                print("  the table shows\n    %s\n  which is none of the lines written:"
                      % shown, file=sys.stderr)
                for line in got.splitlines()[:10]:
                    print("    " + line, file=sys.stderr)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--page", required=True)
    args = parser.parse_args()
    if os.path.basename(args.tool) != "varnlet":
        sys.exit("FAIL: the examples call the tool varnlet; --tool %s is not" % args.tool)
    tool_dir = os.path.dirname(os.path.abspath(args.tool))
    try:
        readme = readme_sessions(args.readme)
        page = page_sessions(args.page)
    except ValueError as error:
        sys.exit("FAIL: %s" % error)
    failures = 0
    for path, sessions in ((args.readme, readme), (args.page, page)):
        count = sum(len(session) for session in sessions)
        if count == 0:
            print("FAIL: %s shows no examples" % path, file=sys.stderr)
            failures += 1
        failures += check_sessions(sessions, tool_dir)
        print("%s: %d examples in %d blocks" % (path, count, len(sessions)))
    try:
        failures += check_scenarios(args.readme, tool_dir)
    except ValueError as error:
        sys.exit("FAIL: %s" % error)
    if failures:
        print("FAIL: %d examples do not hold" % failures, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
