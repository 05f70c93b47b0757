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
  above the table (it holds NAME and N) is run for every row's scenario and
  number; the lines shown in the row must be exactly the lines written
  (only the first ones where the row ends in "…"), a byte written \\xHH and
  a missing last line feed \\c as in the goldens, and the run must end as
  the row says (an exit status, or "signal N"). Each row must also agree
  with the scenario goldens (--goldens, the file the tool's tests read):
  the golden case with the same arguments has the same lines and ending.

Each command runs through "sh -c", with the tool's directory first on PATH
(so that "varnlet" is the tool and its usage header reads "Usage of
varnlet:"), in a fresh directory per block, with TZ=America/Los_Angeles and,
unless the command fixes the clock itself (faketime, VARNLET_TIME), under
"faketime -f '2021-06-01 12:00:00'", and with VARNLET_SCRIPT naming
replay.jsonl beside the goldens (the transcript the REPLAY row and golden
cases play). The output is compared byte for byte;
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
# The transcript that VARNLET_SCRIPT names for every command: replay.jsonl
# beside the goldens, set from --goldens.
SCRIPT = {"path": ""}

class Row:
    """One row of the scenario table: the scenario, the -b it is shown with,
    the lines it shows (as the goldens write them: \\xHH for a byte, a final
    \\c for a missing line feed), whether they are only the first ones, and
    its ending ("exit N" or "signal N")."""

    def __init__(self, line_number, name, number, lines, partial, ending):
        self.line_number = line_number
        self.name = name
        self.number = number
        self.lines = lines
        self.partial = partial
        self.ending = ending


ROW = re.compile(r"\| `([A-Z_0-9]+)` \| [a-z]+: `(-?\d+)` \| (.*) \| (\d+|signal \d+)\b[^|]* \|")


def parse_row(path, line_number, line):
    match = ROW.fullmatch(line)
    if not match:
        raise ValueError("%s:%d: a scenario row not of the form "
                         "| `NAME` | meaning: `N` | text:<br>`line`... | status |"
                         % (path, line_number))
    name, number, writes, ending = match.groups()
    shown = writes.split("<br>")[1:]
    partial = bool(shown) and shown[-1] == "…"
    if partial:
        shown = shown[:-1]
    lines = []
    for item in shown:
        if item == "(empty line)":
            lines.append("")
        elif len(item) >= 2 and item[0] == "`" and item[-1] == "`":
            lines.append(item[1:-1])
        else:
            raise ValueError("%s:%d: %r is neither `a line` nor (empty line)"
                             % (path, line_number, item))
    ending = ending if ending.startswith("signal") else "exit " + ending
    return Row(line_number, name, number, lines, partial, ending)


def scenario_rows(path):
    """The command template above the scenario table (it holds NAME and N)
    and the table's rows."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index("## Scenarios")
    header = next(i for i in range(start, len(lines)) if lines[i].startswith("| `-a` |"))
    templates = [t for line in lines[start:header] for t in re.findall(r"`([^`]*NAME[^`]*)`", line)]
    if len(templates) != 1 or " N" not in templates[0]:
        raise ValueError("%s: want one command with NAME and N above the scenario table, "
                         "found %r" % (path, templates))
    rows = []
    for i in range(header + 2, len(lines)):
        if not lines[i].startswith("|"):
            break
        rows.append(parse_row(path, i + 1, lines[i]))
    return templates[0], rows


def golden_lines(data):
    """Output bytes as lines in the goldens' form."""
    if not data:
        return []
    parts = data.split(b"\n")
    feed = parts[-1] == b""
    if feed:
        parts = parts[:-1]
    lines = ["".join("\\x%02x" % b if b < 0x20 or b >= 0x7f or b == 0x5c else chr(b)
                     for b in part) for part in parts]
    if not feed:
        lines[-1] += "\\c"
    return lines


def run(command, directory, tool_dir, stdin=b""):
    """Runs a command as an example does, with `stdin` on its standard
    input; returns its exit status and its standard output and standard
    error together. A command that fixes the clock itself (faketime,
    VARNLET_TIME) runs as it is, any other under the frozen clock."""
    env = dict(os.environ)
    env["PATH"] = tool_dir + os.pathsep + env.get("PATH", "")
    env["TZ"] = ZONE
    env["LC_ALL"] = "C"
    env["VARNLET_SCRIPT"] = SCRIPT["path"]
    # faketime preloads its library ahead of a sanitizer runtime, which
    # AddressSanitizer refuses unless told not to check the order.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                 "verify_asan_link_order=0"]))
    argv = ["sh", "-c", command]
    if "faketime" not in command and "VARNLET_TIME" not in command:
        argv = ["faketime", "-f", FROZEN] + argv
    done = subprocess.run(argv, cwd=directory, env=env, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return done.returncode, done.stdout


def check_sessions(sessions, tool_dir):
    failures = 0
    for session in sessions:
        with tempfile.TemporaryDirectory(prefix="doc-example-") as directory:
            for failure in check_session(session,
                                         lambda command: run(command, directory, tool_dir)[1]
                                         .decode("utf-8", errors="replace")):
                failures += 1
                print("FAIL: " + failure, file=sys.stderr)
    return failures


def golden_bytes(text):
    """The bytes of a golden line's text: \\xHH is the byte HH, and a final
    \\c takes the line feed away."""
    feed = not text.endswith("\\c")
    if not feed:
        text = text[:-2]
    parts = re.split(r"\\x([0-9a-f]{2})", text)
    data = b"".join(bytes([int(part, 16)]) if i % 2 else part.encode("utf-8")
                    for i, part in enumerate(parts))
    return data + (b"\n" if feed else b"")


def read_inputs(path):
    """The standard input of each golden case that has "in" lines: {argument
    words after the program: bytes}."""
    inputs = {}
    args = None
    for line in open(path, encoding="utf-8").read().split("\n"):
        key, _, rest = line.partition(" ")
        if key == "case":
            args = tuple(w[1:-1] if w.startswith("'") else w
                         for w in re.findall(r"'[^']*'|[^ ]+", rest))
        elif key == "in" and args is not None:
            inputs[args] = inputs.get(args, b"") + golden_bytes(rest)
    return inputs


def read_goldens(path):
    """The golden cases: {argument words after the program: (lines, ending)},
    each line as the file writes it (\\xHH escapes, a final \\c), the ending
    "exit N" or "signal N"."""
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
        elif key in ("exit", "signal") and args is not None:
            cases[args] = (cases[args][0], line)
            args = None
        elif key == "in" and args is not None:
            pass  # read_inputs takes them
        else:
            raise ValueError("%s:%d: not a golden line: %r" % (path, number, line))
    return cases


def check_goldens(path, goldens_path):
    """Every row of the scenario table against the golden case of its
    arguments."""
    _, rows = scenario_rows(path)
    goldens = read_goldens(goldens_path)
    failures = 0
    for row in rows:
        args = ("-a", row.name, "-b", row.number)
        if args not in goldens:
            failures += 1
            print("FAIL: %s:%d: no golden case for %s in %s"
                  % (path, row.line_number, " ".join(args), goldens_path), file=sys.stderr)
            continue
        lines, ending = goldens[args]
        shown = [line.replace(FROZEN_STAMP, GOLDEN_STAMP) for line in row.lines]
        if (lines[:len(shown)] if row.partial else lines) != shown or ending != row.ending:
            failures += 1
            print("FAIL: %s:%d: the row disagrees with the golden case %s (%s):\n    %s"
                  % (path, row.line_number, " ".join(args), ending, "\n    ".join(lines)),
                  file=sys.stderr)
    return failures


def ending_of(status):
    """The ending of a row's command: the tool runs in the shell's place, so
    a signal that kills it shows as a negative status, and every other status
    (255 included) is its exit status."""
    if status < 0:
        return "signal %d" % -status
    return "exit %d" % status


def check_scenarios(path, tool_dir, inputs):
    """Runs every row's command, with the standard input of the golden case
    of its arguments (`inputs`, from read_inputs; none for most), and
    compares what it writes and how it ends with the row."""
    template, rows = scenario_rows(path)
    if not rows:
        print("FAIL: %s: the scenario table has no rows" % path, file=sys.stderr)
        return 1
    failures = 0
    with tempfile.TemporaryDirectory(prefix="doc-example-") as directory:
        for row in rows:
            command = template.replace("-b N", "-b " + row.number).replace("NAME", row.name)
            # The tool in the shell's place, so that a signal that kills it
            # reaches the check as such, with no word of the shell's.
            status, data = run(command.replace("varnlet ", "exec varnlet ", 1), directory, tool_dir,
                               inputs.get(("-a", row.name, "-b", row.number), b""))
            got = golden_lines(data)
            if row.partial:
                got = got[:len(row.lines)]
            if got == row.lines and ending_of(status) == row.ending:
                continue
            failures += 1
            print("FAIL: %s:%d: $ %s" % (path, row.line_number, command), file=sys.stderr)
            if ending_of(status) != row.ending:
                print("  ended with %s, the table says %s" % (ending_of(status), row.ending),
                      file=sys.stderr)
            if got != row.lines:
                print("  the table shows\n    %s\n  but the lines written are\n    %s"
                      % ("\n    ".join(row.lines), "\n    ".join(got[:10])), file=sys.stderr)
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
    SCRIPT["path"] = os.path.join(os.path.dirname(os.path.abspath(args.goldens)), "replay.jsonl")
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
        failures += check_scenarios(args.readme, tool_dir, read_inputs(args.goldens))
        failures += check_goldens(args.readme, args.goldens)
    except ValueError as error:
        sys.exit("FAIL: %s" % error)
    if failures:
        print("FAIL: %d examples do not hold" % failures, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
