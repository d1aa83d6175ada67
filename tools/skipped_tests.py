#!/usr/bin/env python3
"""Prints a line for each test a run skipped, with the reason the test gave.

Usage: tools/skipped_tests.py STAGE=FILE...
  FILE is a ctest JUnit file (ctest --output-junit) or the TAP that
  tests/web/web_test.sh prints (--test-reporter=tap); STAGE names it in the
  lines. A file that is not there (its stage never ran) is passed over.
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

# GoogleTest's words for a test that skipped, before and after the reason.
GTEST_SKIPPED = re.compile(r"^\S*: Skipped\n(.*?)^\[  SKIPPED \]", re.M | re.S)
# Node's TAP line for a browser test that skipped, with its reason; the name
# has its # and backslashes escaped.
WEB_SKIPPED = re.compile(r"^\s*ok \d+ - (.*?) # SKIP ?(.*)$", re.M)
TAP_ESCAPED = re.compile(r"\\(.)")


def reason(output):
    """What a skipped test said of why: GoogleTest's message, or else its last line."""
    said = GTEST_SKIPPED.search(output)
    text = said.group(1) if said else output
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    if not lines:
        return "it gave no reason"
    return " ".join(lines) if said else lines[-1]


def skipped(path):
    """(test, reason) for each test the file shows skipped."""
    text = path.read_text(encoding="utf-8", errors="replace")
    if not text.lstrip().startswith("<?xml"):
        return [(TAP_ESCAPED.sub(r"\1", name), why or "it gave no reason") for name, why in WEB_SKIPPED.findall(text)]
    found = []
    for case in ElementTree.fromstring(text).iter("testcase"):
        if case.get("status") == "notrun" or case.find("skipped") is not None:
            found.append((case.get("name"), reason(case.findtext("system-out") or "")))
    return found


def main():
    lines = []
    for argument in sys.argv[1:]:
        stage, _, file = argument.partition("=")
        path = pathlib.Path(file)
        if path.exists():
            lines += [f"skipped ({stage}) {test}: {why}" for test, why in skipped(path)]
    print(f"{len(lines)} tests skipped{':' if lines else ''}")
    for line in lines:
        print(line)


if __name__ == "__main__":
    main()
