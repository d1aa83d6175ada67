#!/usr/bin/env python3
"""Checks that includes point one way: screen <- pictures <- actions <- game, and
the platform beside them using only screen; that only platform/sdl includes SDL
and only platform/web includes Emscripten (besides the tests of those backends,
tests/Sdl*Test.cpp and tests/web/). Usage: check_layers.py FILE..."""
import re
import sys

# What each folder may include from the project, besides itself.
ALLOWED = {
    "screen": {"screen"},
    "pictures": {"screen"},
    "actions": {"screen", "pictures"},
    "game": {"screen", "pictures", "actions"},
    "platform": {"screen"},
    "platform/sdl": {"screen", "platform"},
    "platform/web": {"screen", "platform"},
}
LIBRARIES = {"platform/sdl": re.compile(r"<SDL"), "platform/web": re.compile(r"<emscripten")}
BACKEND_TESTS = {"platform/sdl": re.compile(r"^tests/Sdl\w*Test\.cpp$"), "platform/web": re.compile(r"^tests/web/")}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"][^>"]+[>"])')


def layer(path):
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def main(files):
    faults = []
    for path in files:
        here = layer(path)
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                for folder, pattern in LIBRARIES.items():
                    if pattern.match(target) and here != folder and not BACKEND_TESTS[folder].match(path):
                        faults.append(f"{path}:{number}: {target} belongs in {folder}/ only")
                if target.startswith('"') and here in ALLOWED:
                    there = layer(target.strip('"'))
                    if there != here and there not in ALLOWED[here]:
                        faults.append(f"{path}:{number}: {here}/ may not include {target}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


sys.exit(main(sys.argv[1:]))
