#!/usr/bin/env python3
"""Checks output-message.schema.json against hand-made lines and varnlet's output.

  output_message_schema_test.py --schema PATH samples
      The schema is a valid draft 2020-12 schema, accepts the documented
      message forms and rejects a table of malformed lines.
  output_message_schema_test.py --schema PATH tool --tool PATH --script PATH
      Runs varnlet for every scenario with several numbers and time zones,
      standard output and standard error captured apart, and validates every
      line. The raw line of MIXED_OUTPUT must be the only line of the ten
      first scenarios that fails; of the hazard scenarios, exactly the lines
      that are malformed on purpose fail; every line of LIST_SCENARIOS fails.
      The tables here must have a row for every scenario of the tool's
      catalog. REPLAY plays the transcript --script names.
  output_message_schema_test.py --schema PATH extremes --tool PATH [--seed N]
      Runs varnlet under extreme zones and clocks (offsets under a minute
      and of a day or more, years at and past 0000 and 9999, random zones and
      instants besides) through faketime and validates every line.

Exits 0 on success, 1 on a failure and 77 (CTest's skip code here) when the
jsonschema module is not installed.
"""

import argparse
import datetime
import json
import os
import random
import re
import shutil
import subprocess
import sys

SKIP = 77

try:
    import jsonschema
    from jsonschema import Draft202012Validator
except ImportError:
    print("SKIP: the Python module jsonschema (Debian: python3-jsonschema) "
          "is not installed", file=sys.stderr)
    sys.exit(SKIP)

RAW_LINE = "Raw Status Message."
MESSAGE_ORDER = ["version", "body", "resource_body", "error_details", "timestamp"]
RESOURCE_ORDER = ["name", "description", "int_data"]
ERROR_ORDER = ["error", "context"]


class Failures:
    """Collects failures so that one run reports all of them."""

    def __init__(self):
        self.items = []

    def add(self, text):
        self.items.append(text)

    def report(self):
        for text in self.items[:50]:
            print("FAIL: " + text, file=sys.stderr)
        if len(self.items) > 50:
            print("FAIL: ... and %d more" % (len(self.items) - 50), file=sys.stderr)
        return 1 if self.items else 0


def load_validator(path):
    with open(path, encoding="utf-8") as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    checker = jsonschema.FormatChecker()
    if "date-time" not in checker.checkers:
        # jsonschema checks date-time only when an optional module is
        # installed; without it, the calendar check below stands in.
        checker.checks("date-time")(is_date_time)
    return Draft202012Validator(schema, format_checker=checker)


DATE_TIME = re.compile(r"([0-9]{4})-([0-9]{2})-([0-9]{2})[Tt]([0-9]{2}):([0-9]{2}):([0-9]{2})"
                       r"(\.[0-9]+)?([Zz]|[+-]([0-9]{2}):([0-9]{2}))\Z")


def is_date_time(value):
    """RFC 3339's date-time, with the days of each month checked and year 0
    refused, as the optional checker does."""
    if not isinstance(value, str):
        return True
    m = DATE_TIME.match(value)
    if not m:
        return False
    year, month, day, hour, minute, second = (int(g) for g in m.groups()[:6])
    if not (year >= 1 and 1 <= month <= 12 and hour <= 23 and minute <= 59 and second <= 60):
        return False
    if m.group(9) is not None and (int(m.group(9)) > 23 or int(m.group(10)) > 59):
        return False
    leap = year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)
    days = [31, 29 if leap else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]
    return 1 <= day <= days


def reject_duplicates(pairs):
    keys = [k for k, _ in pairs]
    duplicates = sorted({k for k in keys if keys.count(k) > 1})
    if duplicates:
        raise ValueError("duplicate members %s" % duplicates)
    return dict(pairs)


def parse_line(line):
    """Returns the JSON value of a line, or raises ValueError."""
    return json.loads(line, object_pairs_hook=reject_duplicates)


def schema_errors(validator, line):
    """Returns why a line is not a valid message; an empty list when it is."""
    try:
        value = parse_line(line)
    except ValueError as e:
        return ["not JSON: %s" % e]
    return [e.message for e in validator.iter_errors(value)]


def order_errors(obj, order, where):
    """Member order is part of the format but not expressible in the schema."""
    keys = [k for k in obj if k in order]
    if keys != sorted(keys, key=order.index):
        return ["%s members out of order: %s" % (where, list(obj))]
    return []


def form_errors(line):
    """Checks what the schema cannot: member order and the compact one-line form."""
    value = parse_line(line)
    errors = order_errors(value, MESSAGE_ORDER, "message")
    for resource in value.get("resource_body", []):
        errors += order_errors(resource, RESOURCE_ORDER, "resource")
    errors += order_errors(value.get("error_details", {}), ERROR_ORDER, "error_details")
    # The encoder writes a byte that is not UTF-8 as \ufffd, which Python
    # writes raw.
    if json.dumps(value, separators=(",", ":"), ensure_ascii=False) != line.replace(
            "\\ufffd", "\ufffd"):
        errors.append("not in compact form")
    return errors


# --- samples ---------------------------------------------------------------

TS = '"timestamp":"2021-06-01T12:00:00-07:00"'
RES7 = '{"name":"Resource1","description":"New Resource","int_data":7}'
ERR7 = '{"error":"Error","context":"Exiting with error 7."}'

VALID = [
    '{"version":"0.0.1",%s}' % TS,
    '{"version":"0.0.1","body":"An output message: 7.",%s}' % TS,
    '{"version":"0.0.1","body":"A status message.","resource_body":[%s],%s}' % (RES7, TS),
    '{"version":"0.0.1","error_details":%s,"timestamp":"2021-06-01T19:00:00Z"}' % ERR7,
    '{"version":"0.0.1","body":"An output message: 7.","resource_body":[%s],'
    '"error_details":%s,%s}' % (RES7, ERR7, TS),
    # int_data 0 is left out; negative numbers keep their sign.
    '{"version":"0.0.1","resource_body":[{"name":"Resource0","description":"New Resource"},'
    '{"name":"Resource1","int_data":-3}],%s}' % TS,
    '{"version":"0.0.1","resource_body":[{"int_data":9223372036854775807},'
    '{"int_data":-9223372036854775808}],%s}' % TS,
    # Records whose members are all empty encode as {}.
    '{"version":"0.0.1","resource_body":[{}],"error_details":{},%s}' % TS,
    '{"version":"0.0.1","error_details":{"context":"c"},"timestamp":"1999-12-31T23:59:59+05:30"}',
    '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00-03:30"}',
    # A zone less than a minute off UTC: its seconds are dropped, its sign
    # stays.
    '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00+00:00"}',
    '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00-00:00"}',
    '{"version":"0.0.1","timestamp":"2021-06-02T11:59:00+23:59"}',
    '{"version":"0.0.1","timestamp":"0001-01-01T00:00:00+01:00"}',
    '{"version":"0.0.1","timestamp":"2000-02-29T00:00:00Z"}',
    # Years that RFC 3339 validators refuse, in UTC.
    '{"version":"0.0.1","timestamp":"0000-01-01T00:00:00Z"}',
    '{"version":"0.0.1","timestamp":"10021-08-24T15:30:31Z"}',
    '{"version":"0.0.1","timestamp":"-0972-12-13T15:30:31Z"}',
]

# (why it must fail, line)
INVALID = [
    ("version missing", '{%s}' % TS),
    ("other version", '{"version":"0.0.2",%s}' % TS),
    ("version as number", '{"version":1,%s}' % TS),
    ("timestamp missing", '{"version":"0.0.1"}'),
    ("timestamp with fraction", '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00.5Z"}'),
    ("offset of a day", '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00+24:00"}'),
    ("offset minutes past 59", '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00+05:60"}'),
    ("day past the month's end", '{"version":"0.0.1","timestamp":"2021-02-29T12:00:00Z"}'),
    ("three-digit year", '{"version":"0.0.1","timestamp":"999-06-01T12:00:00Z"}'),
    ("expanded year with a zone", '{"version":"0.0.1","timestamp":"10021-08-24T08:30:31-07:00"}'),
    ("expanded year with a leading zero", '{"version":"0.0.1","timestamp":"01000-01-01T00:00:00Z"}'),
    ("expanded year with a plus sign", '{"version":"0.0.1","timestamp":"+10021-08-24T15:30:31Z"}'),
    ("minus year 0", '{"version":"0.0.1","timestamp":"-0000-01-01T00:00:00Z"}'),
    ("year 0 with a zone", '{"version":"0.0.1","timestamp":"0000-01-01T01:00:00+01:00"}'),
    ("lower-case t", '{"version":"0.0.1","timestamp":"2021-06-01t12:00:00Z"}'),
    ("lower-case z", '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00z"}'),
    ("blank for T", '{"version":"0.0.1","timestamp":"2021-06-01 12:00:00Z"}'),
    ("no zone", '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00"}'),
    ("offset without colon", '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00+0700"}'),
    ("offset with seconds", '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00+07:00:00"}'),
    ("hour 24", '{"version":"0.0.1","timestamp":"2021-06-01T24:00:00Z"}'),
    ("month 13", '{"version":"0.0.1","timestamp":"2021-13-01T12:00:00Z"}'),
    ("timestamp with trailing line feed", '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00Z\\n"}'),
    ("timestamp as number", '{"version":"0.0.1","timestamp":1622548800}'),
    ("empty body", '{"version":"0.0.1","body":"",%s}' % TS),
    ("null body", '{"version":"0.0.1","body":null,%s}' % TS),
    ("empty resource list", '{"version":"0.0.1","resource_body":[],%s}' % TS),
    ("null resource list", '{"version":"0.0.1","resource_body":null,%s}' % TS),
    ("resource list as object", '{"version":"0.0.1","resource_body":%s,%s}' % (RES7, TS)),
    ("int_data 0", '{"version":"0.0.1","resource_body":[{"name":"R","int_data":0}],%s}' % TS),
    ("int_data fraction", '{"version":"0.0.1","resource_body":[{"int_data":1.5}],%s}' % TS),
    ("int_data as text", '{"version":"0.0.1","resource_body":[{"int_data":"7"}],%s}' % TS),
    ("int_data past int64", '{"version":"0.0.1","resource_body":[{"int_data":9223372036854775808}],%s}' % TS),
    ("int_data below int64", '{"version":"0.0.1","resource_body":[{"int_data":-9223372036854775809}],%s}' % TS),
    ("empty resource name", '{"version":"0.0.1","resource_body":[{"name":""}],%s}' % TS),
    ("empty resource description", '{"version":"0.0.1","resource_body":[{"description":""}],%s}' % TS),
    ("unknown resource member", '{"version":"0.0.1","resource_body":[{"name":"R","id":1}],%s}' % TS),
    ("resource as text", '{"version":"0.0.1","resource_body":["Resource1"],%s}' % TS),
    ("empty error", '{"version":"0.0.1","error_details":{"error":""},%s}' % TS),
    ("empty context", '{"version":"0.0.1","error_details":{"context":""},%s}' % TS),
    ("unknown error member", '{"version":"0.0.1","error_details":{"error":"E","code":1},%s}' % TS),
    ("error details as text", '{"version":"0.0.1","error_details":"Error",%s}' % TS),
    ("unknown message member", '{"version":"0.0.1","level":"info",%s}' % TS),
    ("member under another spelling", '{"version":"0.0.1","Body":"x",%s}' % TS),
    ("duplicate member", '{"version":"0.0.1","body":"a","body":"b",%s}' % TS),
    ("array", '[{"version":"0.0.1",%s}]' % TS),
    ("raw line", RAW_LINE),
    ("empty line", ""),
]


def run_samples(validator):
    failures = Failures()
    for line in VALID:
        for error in schema_errors(validator, line):
            failures.add("valid line rejected (%s): %s" % (error, line))
    for why, line in INVALID:
        if not schema_errors(validator, line):
            failures.add("%s: accepted: %s" % (why, line))
    return failures.report()


# --- tool ------------------------------------------------------------------

# Zones in POSIX form, so no time zone database is needed, with the zone
# suffix that every timestamp written in them must end with.
ZONES = [("UTC0", "Z"), ("NST3:30", "-03:30"), ("IST-5:30", "+05:30")]
NUMBERS = [0, 7, -3]
LONG_NUMBERS = NUMBERS + [3000]


def ceil_div(a, b):
    return -(-a // b)


def expected_lines(scenario, n):
    """(standard output lines, standard error lines, exit status) of a run."""
    k = max(n, 0)
    return {
        "SIMPLE_OUTPUT": (1, 0, 0),
        "SIMPLE_RESOURCE_OUTPUT": (1, 0, 0),
        "SIMPLE_STATUS_TO_STDERR": (0, 1, 0),
        "MIXED_OUTPUT": (0, 2, 0),
        "UNPARSEABLE": (1, 0, 0),
        "EXIT_WITH_ERROR": (0, 1, 1),
        "EXIT_WITH_WARNING_AND_ERROR": (0, 2, 1),
        "LONG_OUTPUT": (k, 0, 0),
        "LONG_OUTPUT_W_ERRORS": (k, ceil_div(k, 2), 0),
        "LONG_OUTPUT_W_RESOURCES": (k + ceil_div(k, 3), ceil_div(k, 2), 0),
    }[scenario]


def launch_logger_off(tool):
    """Arguments that keep the launch logger quiet, when the tool knows them.

    Test runs should not write system log lines or marker files. A tool whose
    command line accepts the flag checks the arguments and exits 0.
    """
    args = ["-nosyslog_on_start"]
    probe = subprocess.run([tool] + args + ["-only_check_args"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return args if probe.returncode == 0 else []


def split_lines(data, where, failures):
    """The lines of a stream; every line must end with one line feed."""
    text = data.decode("utf-8", errors="replace")
    if not text:
        return []
    if not text.endswith("\n"):
        failures.add("%s: last line has no line feed" % where)
    return text.split("\n")[:-1] if text.endswith("\n") else text.split("\n")


def check_run(validator, tool, extra, scenario, n, zone, suffix, failures, invalid):
    env = dict(os.environ, TZ=zone)
    argv = [tool, "-a", scenario, "-b", str(n)] + extra
    where = "%s -b %d TZ=%s" % (scenario, n, zone)
    run = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, env=env)
    want_out, want_err, want_status = expected_lines(scenario, n)
    streams = {"stdout": split_lines(run.stdout, where + " stdout", failures),
               "stderr": split_lines(run.stderr, where + " stderr", failures)}
    if run.returncode != want_status:
        failures.add("%s: exit status %d, want %d" % (where, run.returncode, want_status))
    for name, want in (("stdout", want_out), ("stderr", want_err)):
        if len(streams[name]) != want:
            failures.add("%s: %d lines on %s, want %d" % (where, len(streams[name]), name, want))
    for name, lines in streams.items():
        for i, line in enumerate(lines, 1):
            place = "%s %s line %d" % (where, name, i)
            errors = schema_errors(validator, line)
            if errors:
                invalid.append((scenario, name, i, line, errors))
                continue
            errors = form_errors(line)
            if not parse_line(line)["timestamp"].endswith(suffix):
                errors.append("timestamp not in zone %s" % suffix)
            for error in errors:
                failures.add("%s: %s: %s" % (place, error, line))


# The tables of the scenarios, PLAIN_SCENARIOS, HAZARDS and NO_MESSAGES,
# hold a row for each scenario of the catalog, one a line, in the catalog's
# order. The last member of a row says whether the scenario writes lines that
# are not messages on purpose: a row whose last member is 0 or [] writes only
# messages. ScenarioHomesTest reads the rows from this file and holds them to
# the catalog's field of that (ScenarioEntry::lines in
# tools/varnlet/catalog.h); the checks here hold them to what the tool writes.

# The ten plain scenarios, each run with every number and zone: (name, the
# lines of every run that are not messages on purpose, as (stream, line
# number, text)).
PLAIN_SCENARIOS = [
    ("SIMPLE_OUTPUT", []),
    ("SIMPLE_RESOURCE_OUTPUT", []),
    ("SIMPLE_STATUS_TO_STDERR", []),
    ("MIXED_OUTPUT", [("stderr", 2, RAW_LINE)]),
    ("UNPARSEABLE", []),
    ("EXIT_WITH_ERROR", []),
    ("EXIT_WITH_WARNING_AND_ERROR", []),
    ("LONG_OUTPUT", []),
    ("LONG_OUTPUT_W_ERRORS", []),
    ("LONG_OUTPUT_W_RESOURCES", []),
]


def check_cases_cover_catalog(tool, extra, failures):
    """Every scenario the tool lists has a case here, and every case names one.

    The tool's catalog (-a LIST_SCENARIOS) is the one list of scenarios; a
    scenario added to it without a row in PLAIN_SCENARIOS, HAZARDS or
    NO_MESSAGES would otherwise go unchecked against the schema. A tool that
    has no such list is not checked for it.
    """
    run = subprocess.run([tool, "-a", "LIST_SCENARIOS", "-b", "0"] + extra,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    if run.returncode != 0:
        return
    listed = [json.loads(line)["name"] for line in run.stdout.decode("utf-8").splitlines()]
    cases = [name for name, _ in PLAIN_SCENARIOS] + [name for name, _, _, _ in HAZARDS]
    cases += NO_MESSAGES
    for name in listed:
        if name not in cases:
            failures.add("%s: in the catalog, but no row of PLAIN_SCENARIOS, HAZARDS or "
                         "NO_MESSAGES in %s checks it" % (name, os.path.basename(__file__)))
    for name in sorted(set(cases)):
        if name not in listed:
            failures.add("%s: a row in %s, but not in the catalog"
                         % (name, os.path.basename(__file__)))


def check_no_messages(validator, tool, extra, failures):
    """The scenarios of NO_MESSAGES write lines, and every one fails the
    schema. A tool that refuses such a scenario is not checked for it, as
    for the catalog above."""
    for name in NO_MESSAGES:
        run = subprocess.run([tool, "-a", name, "-b", "0"] + extra,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        if run.returncode != 0:
            continue
        lines = run.stdout.decode("utf-8").splitlines() + run.stderr.decode("utf-8").splitlines()
        if not lines:
            failures.add("%s: writes no line, but its row says its lines are not messages"
                         % name)
        for i, line in enumerate(lines, 1):
            if not schema_errors(validator, line):
                failures.add("%s line %d validates as a message: %s" % (name, i, line))
    return len(NO_MESSAGES)


def run_tool(validator, tool):
    failures = Failures()
    extra = launch_logger_off(tool)
    runs = 0
    check_cases_cover_catalog(tool, extra, failures)
    for scenario, raw_lines in PLAIN_SCENARIOS:
        numbers = LONG_NUMBERS if scenario.startswith("LONG_") else NUMBERS
        for n in numbers:
            for zone, suffix in ZONES:
                invalid = []
                check_run(validator, tool, extra, scenario, n, zone, suffix, failures, invalid)
                runs += 1
                # The row's raw lines (MIXED_OUTPUT's second standard error
                # line) are not messages by design; nothing else may fail the
                # schema.
                expected = [(scenario,) + raw for raw in raw_lines]
                got = [(s, name, i, line) for s, name, i, line, _ in invalid]
                if got != expected:
                    for s, name, i, line, errors in invalid:
                        failures.add("%s -b %d TZ=%s %s line %d does not validate (%s): %r"
                                     % (s, n, zone, name, i, "; ".join(errors), line))
                    for _, name, i, line in sorted(set(expected) - set(got)):
                        failures.add("%s -b %d TZ=%s: raw %s line %d %r missing"
                                     % (scenario, n, zone, name, i, line))
    runs += check_hazards(validator, tool, extra, failures)
    runs += check_no_messages(validator, tool, extra, failures)
    status = failures.report()
    if status == 0:
        print("validated the output of %d runs" % runs)
    return status


# The hazard scenarios: (name, -b, exit status or -signal, how many lines are
# malformed on purpose: the empty and blank lines of BLANK_LINES are among
# them). Their framing (a carriage return before each line feed, a last line
# without its line feed) is taken off first; every other line must be a
# valid message.
HAZARDS = [
    ("NO_FINAL_NEWLINE", 3, 0, 0),
    ("NOT_JSON", 3, 0, 6),
    ("CRLF_OUTPUT", 3, 0, 0),
    ("BLANK_LINES", 3, 0, 4),
    ("INVALID_UTF8", 7, 0, 1),
    ("NUL_BYTE", 7, 0, 1),
    ("LARGE_MESSAGE", 70000, 0, 0),
    ("LARGE_MESSAGE", 0, 0, 0),
    ("PACED_OUTPUT", 2, 0, 0),
    ("HANG", 1, 0, 0),
    ("EXIT_WITH_STATUS", 7, 7, 0),
    ("KILL_WITH_SIGNAL", 15, -15, 0),
    ("CLOSE_STDOUT", 3, 0, 0),
    ("SPLIT_UTF8", 2, 0, 0),
    ("SPLIT_CRLF", 2, 0, 0),
    ("LINE_SEPARATORS", 7, 0, 0),
    ("ORPHAN_HOLDS_OUTPUT", 1, 0, 0),
    ("IGNORE_SIGTERM", 1, 0, 0),
    ("STDERR_FLOOD", 3000, 0, 0),
    ("SLOW_START", 100, 0, 0),
    ("STDIN_CLOSED", 3, 0, 0),
    ("STDIN_ECHO", 5, 0, 0),
    ("BUFFERED_OUTPUT", 300, 0, 0),
    ("DETACHED_HOLDS_OUTPUT", 1, 0, 0),
    ("REPLAY", 2, 0, 4),
]

# Standard input of every hazard's run, which STDIN_ECHO writes back as
# messages: an empty line, a raw byte that is not UTF-8, a carriage return
# and a last line without its line feed among them.
HAZARD_INPUT = b"a line\n\nNot UTF-8: \xff.\nA carriage return\r\nno line feed"

# The scenarios none of whose lines is a message: every line must fail.
NO_MESSAGES = [
    "LIST_SCENARIOS",
]


def hazard_lines(name, data):
    """The lines of a hazard's stream with its framing taken off."""
    if not data:
        return []
    lines = data.split(b"\n")
    if name == "NO_FINAL_NEWLINE":
        return lines  # the last one has no line feed
    lines = lines[:-1]
    if name in ("CRLF_OUTPUT", "SPLIT_CRLF"):
        lines = [line[:-1] if line.endswith(b"\r") else line + b"<no carriage return>"
                 for line in lines]
    return lines


# The environment of the hazards' runs: REPLAY plays the transcript that
# --script names.
SCRIPT_ENV = dict(os.environ)


def check_hazards(validator, tool, extra, failures):
    for name, n, ending, malformed in HAZARDS:
        where = "%s -b %d" % (name, n)
        run = subprocess.run([tool, "-a", name, "-b", str(n)] + extra, input=HAZARD_INPUT,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=SCRIPT_ENV)
        if run.returncode != ending:
            failures.add("%s: ended with %d, want %d" % (where, run.returncode, ending))
        bad = 0
        for line in hazard_lines(name, run.stdout) + hazard_lines(name, run.stderr):
            try:
                text = line.decode("utf-8")
            except UnicodeDecodeError:
                bad += 1
                continue
            errors = schema_errors(validator, text)
            if not errors:
                errors = form_errors(text)
            if errors:
                bad += 1
        if bad != malformed:
            failures.add("%s: %d lines do not validate, want %d" % (where, bad, malformed))
    return len(HAZARDS)


# --- extremes ----------------------------------------------------------------

# Zones at the edges of what the C library takes: offsets under a minute, of
# a day and more (the hours of a POSIX zone go up to 24), and minutes and
# seconds that do not divide an hour.
EXTREME_ZONES = ["UTC0", "XXX-0:00:30", "XXX+0:00:30", "XXX-0:00:59", "XXX-23:59",
                 "XXX+23:59:59", "XXX-24", "XXX+24", "XXX-24:59:59", "XXX+24:59:59",
                 "America/Los_Angeles", "Africa/Monrovia"]

# faketime clocks: frozen instants at the edges of the four-digit years, and
# clocks moved far past them.
EXTREME_CLOCKS = ["0001-01-01 00:00:00", "0001-01-01 00:30:00", "0000-06-15 12:00:00",
                  "9999-12-31 23:30:00", "9999-12-31 23:59:59", "1969-12-31 23:59:59",
                  "2021-06-01 12:00:00", "+8000y", "-3000y", "+7979y", "-2021y", "-1970y"]


def random_zone(rng):
    sign = rng.choice("+-")
    return "XXX%s%d:%02d:%02d" % (sign, rng.randint(0, 24), rng.randint(0, 59),
                                   rng.randint(0, 59))


def random_clock(rng):
    if rng.random() < 0.5:
        return "%s%dy" % (rng.choice("+-"), rng.randint(0, 12000))
    return "%04d-%02d-%02d %02d:%02d:%02d" % (
        rng.randint(1, 9999), rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23),
        rng.randint(0, 59), rng.randint(0, 59))


def run_extremes(validator, tool, seed):
    if not shutil.which("faketime"):
        print("SKIP: faketime is not installed", file=sys.stderr)
        return SKIP
    failures = Failures()
    extra = launch_logger_off(tool)
    rng = random.Random(seed)
    cases = [(z, c) for z in EXTREME_ZONES for c in EXTREME_CLOCKS[:3]]
    cases += [(z, c) for z in EXTREME_ZONES[:3] + EXTREME_ZONES[6:8] for c in EXTREME_CLOCKS]
    cases += [(random_zone(rng), random_clock(rng)) for _ in range(60)]
    # faketime preloads its library ahead of a sanitizer runtime, which the
    # address sanitizer refuses unless told not to check the order.
    asan_options = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                          "verify_asan_link_order=0"]))
    for zone, clock in cases:
        run = subprocess.run(["faketime", "-f", clock, tool, "-a", "UNPARSEABLE", "-b", "7"] + extra,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE,
                             env=dict(os.environ, TZ=zone, ASAN_OPTIONS=asan_options))
        where = "TZ=%s faketime -f %r (seed %d)" % (zone, clock, seed)
        lines = split_lines(run.stdout, where, failures)
        if run.returncode != 0 or run.stderr or len(lines) != 1:
            failures.add("%s: exit %d, %d lines, stderr %r"
                         % (where, run.returncode, len(lines), run.stderr[:200]))
            continue
        errors = schema_errors(validator, lines[0]) or form_errors(lines[0])
        for error in errors:
            failures.add("%s: %s: %s" % (where, error, lines[0]))
    status = failures.report()
    if status == 0:
        print("validated %d runs under extreme zones and clocks (seed %d)" % (len(cases), seed))
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--schema", required=True)
    sub = parser.add_subparsers(dest="mode", required=True)
    sub.add_parser("samples")
    tool = sub.add_parser("tool")
    tool.add_argument("--tool", required=True)
    tool.add_argument("--script", required=True,
                      help="the transcript that REPLAY plays (VARNLET_SCRIPT)")
    extremes = sub.add_parser("extremes")
    extremes.add_argument("--tool", required=True)
    extremes.add_argument("--seed", type=int, default=20210601,
                          help="seed of the random zones and clocks")
    args = parser.parse_args()
    validator = load_validator(args.schema)
    if args.mode == "samples":
        return run_samples(validator)
    if args.mode == "extremes":
        return run_extremes(validator, args.tool, args.seed)
    SCRIPT_ENV["VARNLET_SCRIPT"] = args.script
    return run_tool(validator, args.tool)


if __name__ == "__main__":
    sys.exit(main())
