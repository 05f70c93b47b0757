"""Console transcripts in documents: finding them, and checking that their
commands print what they show.

A transcript is a block of lines. A line that starts with "$ " is a command;
the lines after it, up to the next command or the end of the block, are its
expected output, standard output and standard error together. Blocks are
found in Markdown (```console fences) and in manual pages (.EX/.EE blocks
whose first line is a command, read once the roff escapes are undone).
Every document check of the project (README.md, varnlet(1), the guide)
reads its transcripts through this module.
"""

import difflib
import re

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

    def shown(self):
        """The output as the document shows it, each line with its line feed."""
        return "".join(line + "\n" for line in self.output)


def parse_session(where, lines, first_line):
    """Splits the lines of one block into examples; the block's first line
    must be a command. Raises ValueError otherwise."""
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


def fenced_blocks(lines, is_opening, closing):
    """The blocks of `lines` from a line that `is_opening` accepts to the
    next line `closing`: (line number of the opening line, line number of
    the first line inside, its lines)."""
    i = 0
    while i < len(lines):
        if is_opening(lines[i]):
            end = lines.index(closing, i + 1)
            yield i + 1, i + 2, lines[i + 1:end]
            i = end
        i += 1


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def markdown_blocks(path):
    """Every fenced block of a Markdown file: (opening line number, the
    fence's language, first line number inside, its lines)."""
    lines = read_lines(path)
    for opening, first, block in fenced_blocks(lines, lambda line: line.startswith("```"), "```"):
        yield opening, lines[opening - 1][3:].strip(), first, block


def markdown_sessions(path):
    """The ```console blocks of a Markdown file, each a list of examples."""
    return [parse_session(path, block, first)
            for _, language, first, block in markdown_blocks(path) if language == "console"]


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
    for _, first, raw in fenced_blocks(read_lines(path), lambda line: line == ".EX", ".EE"):
        block = [unescape_roff("%s:%d" % (path, first + k), line)
                 for k, line in enumerate(raw)]
        if block and block[0].startswith("$ "):
            sessions.append(parse_session(path, block, first))
    return sessions


def check_session(session, run):
    """Runs every command of one session with `run(command)`, which returns
    what it printed (both streams together); returns a failure text for each
    example whose output differs from what it shows, with a diff."""
    failures = []
    for example in session:
        want = example.shown()
        got = run(example.command)
        if got == want:
            continue
        text = "%s: $ %s\n" % (example.where, example.command)
        text += "".join(difflib.unified_diff(want.splitlines(keepends=True),
                                             got.splitlines(keepends=True), "shown", "written"))
        if got and not got.endswith("\n"):
            text += "\n(the output does not end with a line feed)"
        failures.append(text)
    return failures
