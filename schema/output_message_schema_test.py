#!/usr/bin/env python3
"""Checks output-message.schema.json against hand-made lines and varnlet's output.

  output_message_schema_test.py --schema PATH samples
      The schema is a valid draft 2020-12 schema, accepts the documented
      message forms and rejects a table of malformed lines.
  output_message_schema_test.py --schema PATH tool --tool PATH
      Runs varnlet for every scenario with several numbers and time zones,
      standard output and standard error captured apart, and validates every
      line. The raw line of MIXED_OUTPUT must be the only line that fails.

Exits 0 on success, 1 on a failure and 77 (CTest's skip code here) when the
jsonschema module is not installed.
"""

import argparse
import json
import os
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
    return Draft202012Validator(schema, format_checker=jsonschema.FormatChecker())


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
    if json.dumps(value, separators=(",", ":"), ensure_ascii=False) != line:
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
]

# (why it must fail, line)
INVALID = [
    ("version missing", '{%s}' % TS),
    ("other version", '{"version":"0.0.2",%s}' % TS),
    ("version as number", '{"version":1,%s}' % TS),
    ("timestamp missing", '{"version":"0.0.1"}'),
    ("timestamp with fraction", '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00.5Z"}'),
    ("zero offset as +00:00", '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00+00:00"}'),
    ("zero offset as -00:00", '{"version":"0.0.1","timestamp":"2021-06-01T12:00:00-00:00"}'),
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


def run_tool(validator, tool):
    failures = Failures()
    extra = launch_logger_off(tool)
    runs = 0
    for scenario in ["SIMPLE_OUTPUT", "SIMPLE_RESOURCE_OUTPUT", "SIMPLE_STATUS_TO_STDERR",
                     "MIXED_OUTPUT", "UNPARSEABLE", "EXIT_WITH_ERROR",
                     "EXIT_WITH_WARNING_AND_ERROR", "LONG_OUTPUT", "LONG_OUTPUT_W_ERRORS",
                     "LONG_OUTPUT_W_RESOURCES"]:
        numbers = LONG_NUMBERS if scenario.startswith("LONG_") else NUMBERS
        for n in numbers:
            for zone, suffix in ZONES:
                invalid = []
                check_run(validator, tool, extra, scenario, n, zone, suffix, failures, invalid)
                runs += 1
                # MIXED_OUTPUT's second standard error line is raw text by
                # design; nothing else may fail the schema.
                expected = [("MIXED_OUTPUT", "stderr", 2, RAW_LINE)] \
                    if scenario == "MIXED_OUTPUT" else []
                got = [(s, name, i, line) for s, name, i, line, _ in invalid]
                if got != expected:
                    for s, name, i, line, errors in invalid:
                        failures.add("%s -b %d TZ=%s %s line %d does not validate (%s): %r"
                                     % (s, n, zone, name, i, "; ".join(errors), line))
                    if not got and expected:
                        failures.add("MIXED_OUTPUT -b %d TZ=%s: raw line %r missing"
                                     % (n, zone, RAW_LINE))
    status = failures.report()
    if status == 0:
        print("validated the output of %d runs" % runs)
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--schema", required=True)
    sub = parser.add_subparsers(dest="mode", required=True)
    sub.add_parser("samples")
    tool = sub.add_parser("tool")
    tool.add_argument("--tool", required=True)
    args = parser.parse_args()
    validator = load_validator(args.schema)
    if args.mode == "samples":
        return run_samples(validator)
    return run_tool(validator, args.tool)


if __name__ == "__main__":
    sys.exit(main())
