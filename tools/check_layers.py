#!/usr/bin/env python3
"""Checks that includes point one way.

The game: screen <- pictures <- actions <- game, pure, with the standard library
only. Its surroundings, each folder one library:
  messages/  Result, Status and the messages: the bottom room, which every
             other may use; the standard library only, and nothing of the project.
  window/    what both backends share: screen/ and messages/.
  files/     reading and writing files safely: messages/ only.
  formats/   PNG and GIF as bytes: screen/ and messages/.
  runs/      what a run is, built for the page too: formats/, window/, screen/
             and messages/, never files/.
  runner/    the native policy: any of them.
The backends in backends/sdl and backends/web are mechanism only: screen/,
window/ and messages/, never the runner or runs. app/ puts them together.
formats/ and runs/ open no file, catch no signal and load no library: no POSIX
header, no <filesystem>, no <fstream>. Only formats/ includes libpng, zlib and
giflib, only files/ libacl, only backends/sdl SDL, and only backends/web and the
page's composition root (app/Web*.cpp) Emscripten, besides the tests, fuzzers,
benchmarks and tools that read outputs back or drive a backend.

Usage: check_layers.py [--root DIR] [FILE...]
  FILE names a file under DIR (default: the working folder's repository), as
  git names it; with none, every C++ source that git tracks there is checked.
"""
import argparse
import os
import re
import subprocess
import sys

# What each folder may include from the project, besides itself.
ALLOWED = {
    "screen": set(),
    "pictures": {"screen"},
    "actions": {"screen", "pictures"},
    "game": {"screen", "pictures", "actions"},
    "messages": set(),
    "window": {"screen", "messages"},
    "files": {"messages"},
    "formats": {"screen", "messages"},
    "runs": {"screen", "window", "messages", "formats"},
    "runner": {"screen", "window", "messages", "files", "formats", "runs"},
    "backends/sdl": {"screen", "window", "messages"},
    "backends/web": {"screen", "window", "messages"},
}
# Folders whose system includes are the standard library's alone: <name>, with
# no extension and no folder.
STANDARD_ONLY = {"screen", "pictures", "actions", "game", "messages"}
STANDARD = re.compile(r"^<[a-z_]+>$")
# Folders that touch no file, signal or loaded library of the system's.
PORTABLE = {"formats", "runs"}
SYSTEM = re.compile(r"^<(sys/|(unistd|fcntl|dlfcn|poll|signal|dirent|pthread)\.h>|(csignal|filesystem|fstream)>)")
# Libraries of one folder alone, and the other files that may include them.
LIBRARIES = [
    (re.compile(r"^<SDL"), "backends/sdl", re.compile(r"^(tests/backends/sdl/\w+Test\.cpp|bench/PacingBench\.cpp)$")),
    (re.compile(r"^<emscripten"), "backends/web", re.compile(r"^(tests/web/|app/Web\w*\.(cpp|h)$)")),
    (re.compile(r"^<(png|zlib|gif_lib)\.h>$"), "formats", re.compile(r"^(tests/|fuzz/|tools/MakeIcon\.cpp$)")),
    (re.compile(r"^<(acl/libacl|sys/acl)\.h>$"), "files", re.compile(r"^tests/")),
]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"][^>"]+[>"])')
SOURCE = re.compile(r"\.(cpp|h)$")


def layer(path):
    parts = path.split("/")
    if parts[0] == "backends" and len(parts) > 2:
        return "backends/" + parts[1]
    return parts[0]


def faults_in(root, path):
    here = layer(path)
    with open(os.path.join(root, path), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            where = f"{path}:{number}:"
            for pattern, folder, also in LIBRARIES:
                if pattern.match(target) and here != folder and not also.match(path):
                    yield f"{where} {target} belongs in {folder}/ only"
            if target.startswith("<"):
                if here in STANDARD_ONLY and not STANDARD.match(target):
                    yield f"{where} {here}/ includes the standard library only, not {target}"
                if here in PORTABLE and SYSTEM.match(target):
                    yield f"{where} {here}/ touches no file, signal or loaded library: not {target}"
            elif here in ALLOWED:
                there = layer(target.strip('"'))
                if there != here and there not in ALLOWED[here]:
                    yield f"{where} {here}/ may not include {target}"


def tracked_sources(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, text=True, check=True)
    # A file deleted but not yet staged has no includes left to check.
    return [
        path for path in listed.stdout.split("\0") if SOURCE.search(path) and os.path.isfile(os.path.join(root, path))
    ]


def main():
    parser = argparse.ArgumentParser(description="Checks that includes point one way.")
    parser.add_argument("--root", help="the tree to check (default: the working folder's repository)")
    parser.add_argument("files", nargs="*", metavar="FILE")
    args = parser.parse_args()
    root = args.root
    if root is None:
        top = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True)
        root = top.stdout.strip() if top.returncode == 0 else "."
    try:
        files = args.files or tracked_sources(root)
    except subprocess.CalledProcessError as error:
        print(f"check_layers.py: {root} is no git repository: {error.stderr.strip()}", file=sys.stderr)
        return 2
    faults = [fault for path in files for fault in faults_in(root, path)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


sys.exit(main())
