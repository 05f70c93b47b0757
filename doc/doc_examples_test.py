#!/usr/bin/env python3
"""Runs the examples of README.md and varnlet(1) and compares their output.

  doc_examples_test.py --tool PATH --readme README.md --page varnlet.1 --goldens PATH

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
  must be the row's. Each row must also agree with the scenario goldens
  (--goldens, the file the tool's tests read): its line is one of the lines
  of the golden case with the same arguments, and its status is the case's.

Each command runs through "sh -c", with the tool's directory first on PATH
(so that "varnlet" is the tool and its usage header reads "Usage of
varnlet:"), in a fresh directory per block, with TZ=America/Los_Angeles and,
unless the command calls faketime itself, under
"faketime -f '2021-06-01 12:00:00'". The output is compared byte for byte;
a difference is shown as a diff. Exits 0 when every example holds, 1
otherwise.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

from transcript import check_session, markdown_sessions, page_sessions

ZONE = "America/Los_Angeles"
FROZEN = "2021-06-01 12:00:00"
# Every timestamp under the frozen clock, and what the goldens write for it.
FROZEN_STAMP = "2021-06-01T12:00:00-07:00"
GOLDEN_STAMP = "TS"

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
            for failure in check_session(session,
                                         lambda command: run(command, directory, tool_dir)[1]):
                failures += 1
                print("FAIL: " + failure, file=sys.stderr)
    return failures


def read_goldens(path):
    """The golden cases: {argument words after the program: (lines, exit status)}."""
    cases = {}
    args = None
    for number, line in enumerate(open(path, encoding="utf-8").read().split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        key, _, rest = line.partition(" ")
        if key == "case":
            args = tuple(w[1:-1] if w.startswith("'") else w
                         for w in re.findall(r"'[^']*'|[^ ]+", rest))
            cases[args] = ([], None)
        elif key in ("out", "err") and args is not None:
            cases[args][0].append(rest)
        elif key == "exit" and args is not None:
            cases[args] = (cases[args][0], int(rest))
            args = None
        else:
            raise ValueError("%s:%d: not a golden line: %r" % (path, number, line))
    return cases


def check_goldens(path, goldens_path):
    """Every row of the scenario table against the golden case of its
    arguments."""
    template, rows = scenario_rows(path)
    goldens = read_goldens(goldens_path)
    number = re.search(r" -b (\S+)", template)
    failures = 0
    for line_number, name, shown, status in rows:
        args = ("-a", name) + (("-b", number.group(1)) if number else ())
        if args not in goldens:
            failures += 1
            print("FAIL: %s:%d: no golden case for %s in %s"
                  % (path, line_number, " ".join(args), goldens_path), file=sys.stderr)
            continue
        lines, golden_status = goldens[args]
        if shown.replace(FROZEN_STAMP, GOLDEN_STAMP) not in lines or golden_status != status:
            failures += 1
            print("FAIL: %s:%d: the row disagrees with the golden case %s (exit %d):\n    %s"
                  % (path, line_number, " ".join(args), golden_status, "\n    ".join(lines)),
                  file=sys.stderr)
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
    parser.add_argument("--goldens", required=True)
    args = parser.parse_args()
    if os.path.basename(args.tool) != "varnlet":
        sys.exit("FAIL: the examples call the tool varnlet; --tool %s is not" % args.tool)
    tool_dir = os.path.dirname(os.path.abspath(args.tool))
    try:
        readme = markdown_sessions(args.readme)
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
        failures += check_goldens(args.readme, args.goldens)
    except ValueError as error:
        sys.exit("FAIL: %s" % error)
    if failures:
        print("FAIL: %d examples do not hold" % failures, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
