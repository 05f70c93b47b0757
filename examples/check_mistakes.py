#!/usr/bin/env python3
"""Builds the programs of examples/mistakes against an installed copy of the
libraries, runs each, and checks that the libraries name the mistake: what
each program writes to standard output and standard error, and its exit
status.

usage: check_mistakes.py SOURCE_DIR BUILD_DIR WORK_DIR
"""
import os
import subprocess
import sys

from checking import install_fresh, run

NOT_PARSED = ("flag: the command line was never parsed (call grove::Init() at the start of main),"
              " so these arguments did nothing: ")


def refused(program, text):
    """What a refused declaration writes: its line, then the panic's."""
    line = "./%s %s" % (program, text)
    return line + "\n" + "panic: " + line + "\n"


def unsettable(name, why):
    return refused("unsettable_name", 'flag name can never be set from a command line: "%s" (%s) '
                   'declared at: "main"' % (name, why))


USAGE = "Usage of ./output_before_exit:\n  -verbose=false: say more\n"
PRINTED = "first line from std::cout\nsecond line from printf\n"

# (program and arguments, expected stdout, expected stderr, exit status)
CASES = [
    (["./no_value"], "",
     refused("no_value", 'flag declared without a value: -n declared at: "main"'), 2),
    (["./no_format"], "",
     refused("no_format", 'flag declared without a format function: -level declared at: "main"'),
     2),
    (["./throwing_parse", "-nosyslog_on_start", "-port=8080"], "port=8080\n", "", 0),
    (["./throwing_parse", "-nosyslog_on_start", "-port=x"], "",
     'invalid value "x" for flag -port: stoi\nUsage of ./throwing_parse:\n  -port=80: the port\n',
     2),
    (["./unsettable_name", ""], "", unsettable("", "it is empty"), 2),
    (["./unsettable_name", "a=b"], "", unsettable("a=b", 'it holds "="'), 2),
    (["./unsettable_name", "-dash"], "", unsettable("-dash", 'it starts with "-"'), 2),
    (["./late_declaration", "-nosyslog_on_start"], "late=default\n",
     './late_declaration flag declared after the command line was parsed: -late declared at: '
     '"main"; the command line cannot set it (declare it before grove::Init parses the command '
     'line)\n', 0),
    (["./no_init", "-n=5", "extra"], "n=1\n", NOT_PARSED + "-n\n", 0),
    (["./no_init", "extra"], "n=1\n", "", 0),
    (["./output_before_exit", "-help"], PRINTED, USAGE, 2),
    (["./output_before_exit", "-bogus"], PRINTED,
     "flags provided but not defined: -bogus\n" + USAGE, 2),
    (["./output_before_exit", "-verbose", "-nosyslog_on_start"], PRINTED + "verbose=1\n", "", 0),
]


def main():
    source, build, work = sys.argv[1:4]
    prefix = install_fresh(build, work)
    out = os.path.join(work, "build")
    run(["cmake", "-S", os.path.join(source, "examples", "mistakes"), "-B", out, "-G", "Ninja",
         "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_PREFIX_PATH=" + prefix])
    run(["cmake", "--build", out])
    failures = 0
    for argv, want_out, want_err, want_status in CASES:
        # Every stream is a file or a pipe here, so stdio buffers fully: a
        # line only shows up if the libraries flushed it.
        got = subprocess.run(argv, cwd=out, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             stdin=subprocess.DEVNULL, text=True)
        if (got.stdout, got.stderr, got.returncode) != (want_out, want_err, want_status):
            failures += 1
            print("FAIL: %s\n  status %d (want %d)\n  stdout %r\n    want %r\n  stderr %r\n"
                  "    want %r" % (" ".join(repr(a) for a in argv), got.returncode, want_status,
                                   got.stdout, want_out, got.stderr, want_err), file=sys.stderr)
    print("%d of %d cases passed" % (len(CASES) - failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
