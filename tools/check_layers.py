#!/usr/bin/env python3
"""Checks that includes point one way.

The game: screen <- pictures <- actions <- game, pure and with no library but the
standard one. Its surroundings: window/ (what both backends share) uses only
screen/; runner/ (every policy: options, scripts, outputs, settings) uses screen/
and window/; the backends in backends/sdl and backends/web are mechanism only and
use screen/ and window/, never the runner; app/ puts them together. Only
backends/sdl includes SDL, and only backends/web and the page's composition root
(app/Web*.cpp) include Emscripten, besides the tests of those backends.
Usage: check_layers.py FILE..."""
import re
import sys

# What each folder may include from the project, besides itself.
ALLOWED = {
    "screen": {"screen"},
    "pictures": {"screen"},
    "actions": {"screen", "pictures"},
    "game": {"screen", "pictures", "actions"},
    "window": {"screen"},
    "runner": {"screen", "window"},
    "backends/sdl": {"screen", "window"},
    "backends/web": {"screen", "window"},
}
LIBRARIES = {"backends/sdl": re.compile(r"<SDL"), "backends/web": re.compile(r"<emscripten")}
ALSO_MAY = {
    "backends/sdl": re.compile(r"^(tests/Sdl\w*Test\.cpp|bench/PacingBench\.cpp)$"),
    "backends/web": re.compile(r"^(tests/web/|app/Web\w*\.(cpp|h)$)"),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"][^>"]+[>"])')


def layer(path):
    parts = path.split("/")
    if parts[0] == "backends" and len(parts) > 2:
        return "backends/" + parts[1]
    return parts[0]


def faults_in(path):
    here = layer(path)
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            for folder, pattern in LIBRARIES.items():
                if pattern.match(target) and here != folder and not ALSO_MAY[folder].match(path):
                    yield f"{path}:{number}: {target} belongs in {folder}/ only"
            if target.startswith('"') and here in ALLOWED:
                there = layer(target.strip('"'))
                if there != here and there not in ALLOWED[here]:
                    yield f"{path}:{number}: {here}/ may not include {target}"


def main(files):
    faults = [fault for path in files for fault in faults_in(path)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


sys.exit(main(sys.argv[1:]))
