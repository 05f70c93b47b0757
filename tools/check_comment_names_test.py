#!/usr/bin/env python3
"""Tests of tools/check_comment_names: how it reads C++ and which mentions
it reports."""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written beside the sources
_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_comment_names")
_LOADER = importlib.machinery.SourceFileLoader("check_comment_names", _PATH)
check = importlib.util.module_from_spec(importlib.util.spec_from_loader(_LOADER.name, _LOADER))
_LOADER.exec_module(check)


class SourceTest(unittest.TestCase):
    def test_names_come_from_code_only(self):
        s = check.Source('int kept = 1;  // dropped\nconst char* s = "quoted";\n/* gone */ x;\n')
        self.assertLessEqual({"int", "kept", "char", "s", "x"}, s.names)
        self.assertFalse({"dropped", "quoted", "gone"} & s.names)
        self.assertEqual(s.comments, [(1, " dropped")])

    def test_literals_that_look_like_comments_or_quotes(self):
        cases = [
            ("raw string", 'auto r = R"x(a "b" // c)x"; int after;'),
            ("prefixed raw string", 'auto r = u8R"(// c)"; int after;'),
            ("path in a string", 'Label("//tools/demo:demo"); int after;'),
            ("escaped quote", 'auto s = "a\\" // c"; int after;'),
            ("digit separators", "int n = 1'000'000; int after;"),
            ("character literal", "char q = '\"'; int after;"),
        ]
        for what, text in cases:
            s = check.Source(text)
            self.assertEqual(s.comments, [], what)
            self.assertIn("after", s.names, what)
            self.assertNotIn("c", s.names, what)

    def test_line_numbers_count_lines_inside_literals_and_comments(self):
        s = check.Source('a = R"(\n\n)";\n/*\n*/\n// here\n')
        self.assertEqual(s.comments, [(6, " here")])
        # An apostrophe in a directive opens no literal beyond its line.
        s = check.Source("#error it's odd\n// here\n")
        self.assertEqual(s.comments, [(2, " here")])

    def test_functions_are_names_before_parentheses(self):
        s = check.Source("Call (1); value.Method(); plain;")
        self.assertLessEqual({"Call", "Method"}, s.functions)
        self.assertNotIn("plain", s.functions)


class MentionTest(unittest.TestCase):
    NAMES = {"Kept", "a", "Method", "Call", "info", "Type", "Member", "with_args"}
    FUNCTIONS = {"Method", "Call"}

    def findings(self, comment):
        return [missing for _, missing in
                check.mention_findings(comment, self.NAMES, self.FUNCTIONS)]

    def test_reported(self):
        cases = [
            ("a backticked name", "Takes `Gone` first.", ["Gone"]),
            ("an old parameter name", "when `withArgs`, a blank", ["withArgs"]),
            ("a qualified part", "see `Type::Lost`", ["Lost"]),
            ("a call of a name that is no function", "`a.Member()` gives", ["Member"]),
            ("a bare call", "afterwards valid() is false", ["valid"]),
            ("a bare call on a value", "else use e.str();", ["str"]),
            ("a bare qualified name", "as Type::Gone does", ["Gone"]),
            ("a lowerCamelCase word", "for at most writeTimeout", ["writeTimeout"]),
        ]
        for what, comment, want in cases:
            self.assertEqual(self.findings(comment), want, what)

    def test_left_alone(self):
        cases = [
            ("names that exist", "`Kept`, `Type::Member`, `a.Method()`, Call() and Type::Member"),
            ("pointer and call forms", "`*info` and `Call(x, y)`"),
            ("a text with spaces", "`strconv.ParseInt: parsing`"),
            ("a flag form", "`-help` or `--`"),
            ("a path", "`orchard/base/flag`"),
            ("a cast", "`(void)`"),
            ("the standard library", "`std::terminate` and std::system_error"),
            ("a quoted message", 'panics with "errorHandling out of range"'),
            ("an XML character reference", "a line feed &#xA; up to #x10FFFF"),
            ("a name from outside the code", "run by libFuzzer"),
        ]
        for what, comment in cases:
            self.assertEqual(self.findings(comment), [], what)


class MainTest(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            out, err = io.StringIO(), io.StringIO()
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                status = check.main(["check_comment_names", root])
            return status, out.getvalue()

    def test_reports_file_line_and_name(self):
        status, out = self.run_on({
            "orchard/a/a.h": "// Takes `value`.\nvoid Take(int value);\n// Then `Old`.\n",
        })
        self.assertEqual(status, 1)
        self.assertEqual(out, os.path.join("orchard", "a", "a.h") + ":3: `Old`: no Old in the code\n")

    def test_names_of_other_files_and_cmake_count(self):
        status, out = self.run_on({
            "tools/t/t.cc": "// Uses `Helper` and `my_library`.\n",
            "orchard/h/h.h": "void Helper();\n",
            "cmake/lib.cmake": "function(my_library)\nendfunction()\n",
        })
        self.assertEqual((status, out), (0, ""))

    def test_build_and_unchecked_folders_are_not_read(self):
        status, out = self.run_on({
            "build/gen/g.h": "// `Missing`\n",
            "schema/s.h": "// `Missing`\n",
        })
        self.assertEqual((status, out), (0, ""))


if __name__ == "__main__":
    unittest.main()
