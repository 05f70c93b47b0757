#!/usr/bin/env python3
"""Checks replay-transcript.schema.json against transcripts and refused lines.

  replay_transcript_schema_test.py --schema PATH [--transcript PATH]...
      [--readme README.md --page varnlet.1]

The schema is a valid draft 2020-12 schema; every step line of each
--transcript (the goldens' transcript) validates, and so does a table of
lines of every step kind, while a table of lines that the player refuses
fails it. With --readme and --page, the README's table of steps and the
manual page name every step member of the schema and no other, and the
table's examples validate. Exits 0 on success, 1 on a failure and 77 (CTest's skip code
here) when the jsonschema module is not installed.
"""

import argparse
import json
import re
import sys

try:
    from jsonschema import Draft202012Validator
except ImportError:
    print("SKIP: the Python module jsonschema (Debian: python3-jsonschema) "
          "is not installed", file=sys.stderr)
    sys.exit(77)

VALID = [
    '{"out": "text\\n"}',
    '{"err": "\\u00e9\\ud834\\udd1e"}',
    '{"out": ""}',
    '{"out_base64": "/w=="}',
    '{"err_base64": "AAE="}',
    '{"out_base64": "wyg/"}',
    '{"sleep_ms": 0}',
    '{"sleep_ms": 3600000}',
    '{"sleep_ms": 1.0}',
    '{"sleep_ms": 1e3}',
    '{"close": "stdout"}',
    '{"close": "stderr"}',
    '{"close": "stdin"}',
    '{"read": 0}',
    '{"read": 9007199254740991}',
    '{"read": 1e3}',
    '{"read": "all"}',
    '{"hold_ms": 0}',
    '{"hold_ms": 3600000}',
    '{"exit": 0}',
    '{"exit": 255}',
    '{"signal": 15}',
    '{"message": {"stream": "stdout"}}',
    '{"message": {"stream": "stderr", "body": "b", "resource_body": [{"name": "R", '
    '"description": "D", "int_data": -7}, {}], "error_details": {"error": "E", "context": "C"}}}',
]

# Lines the player refuses that the schema can tell.
INVALID = [
    '{}',
    '{"out": "a", "err": "b"}',
    '{"foo": 1}',
    '{"out": 1}',
    '{"sleep_ms": "10"}',
    '{"sleep_ms": -1}',
    '{"sleep_ms": 3600001}',
    '{"sleep_ms": 1.5}',
    '{"exit": 256}',
    '{"exit": -1}',
    '{"signal": 0}',
    '{"close": "STDIN"}',
    '{"read": -1}',
    '{"read": 9007199254740992}',
    '{"read": 1.5}',
    '{"read": "some"}',
    '{"read": null}',
    '{"read": ["all"]}',
    '{"hold_ms": -1}',
    '{"hold_ms": 3600001}',
    '{"hold_ms": "5"}',
    '{"out_base64": "abc"}',
    '{"out_base64": "ab=c"}',
    '{"out_base64": "ab-_"}',
    '{"out_base64": "/x=="}',
    '{"out_base64": "AAF="}',
    '{"message": {}}',
    '{"message": {"stream": "stdout", "timestamp": "x"}}',
    '{"message": {"stream": "stdout", "resource_body": [{"size": 1}]}}',
    '{"message": {"stream": "stdout", "error_details": {"code": "x"}}}',
    '{"message": "hi"}',
    '[]',
]


# A step as the README's table of steps shows it: `{"name": ...}` in the
# first column of a row.
README_STEP = re.compile(r'`(\{"([a-z_0-9]+)": [^`]*\})`')


def readme_steps(path):
    """The steps of the README's table of steps: {member: [example line]},
    from the rows that begin with a step in backquotes."""
    steps = {}
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line.startswith("| `{"):
                continue
            first = line.split(" | ")[0]
            for example, name in README_STEP.findall(first):
                steps.setdefault(name, []).append(example)
    return steps


def check_docs(schema, validator, readme, page):
    """Every step member of the schema is in the README's table of steps
    and in the manual page, and no other is; each example of the table
    that holds no "..." validates."""
    failures = []
    members = set(schema["properties"])
    shown = readme_steps(readme)
    for name in sorted(members - set(shown)):
        failures.append("%s: the table of steps has no {\"%s\": ...}" % (readme, name))
    for name in sorted(set(shown) - members):
        failures.append("%s: the table of steps shows {\"%s\": ...}, which the schema does "
                        "not take" % (readme, name))
    for name, examples in shown.items():
        for example in examples:
            if "..." in example or name not in members:
                continue
            errors = [e.message for e in validator.iter_errors(json.loads(example))]
            if errors:
                failures.append("%s: the example %s does not validate: %s"
                                % (readme, example, "; ".join(errors)))
    with open(page, encoding="utf-8") as f:
        text = f.read()
    for name in sorted(members):
        # Shown as a step ({"name": ...}) or named alone (\(lq name \(rq).
        if '{"%s":' % name not in text and "\\(lq %s \\(rq" % name not in text:
            failures.append("%s: no step {\"%s\": ...}" % (page, name))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--schema", required=True)
    parser.add_argument("--transcript", action="append", default=[])
    parser.add_argument("--readme", help="README.md, whose table of steps is checked")
    parser.add_argument("--page", help="varnlet.1, whose steps are checked")
    args = parser.parse_args()
    with open(args.schema, encoding="utf-8") as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    failures = []
    lines = [("table", i, line) for i, line in enumerate(VALID, 1)]
    for path in args.transcript:
        with open(path, encoding="utf-8") as f:
            lines += [(path, i, line) for i, line in enumerate(f.read().split("\n"), 1)
                      if line.strip(" \t\r")]
    for where, i, line in lines:
        errors = [e.message for e in validator.iter_errors(json.loads(line))]
        if errors:
            failures.append("%s:%d: %s does not validate: %s" % (where, i, line, "; ".join(errors)))
    for line in INVALID:
        if validator.is_valid(json.loads(line)):
            failures.append("a refused line validates: %s" % line)
    if args.readme and args.page:
        failures += check_docs(schema, validator, args.readme, args.page)
    for text in failures:
        print("FAIL: " + text, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
