#!/usr/bin/env python3
"""tools/check_layers.py on scratch trees: it refuses an include that points the
wrong way, naming the file and the line, and passes a sound tree, both when it
checks what git tracks (no arguments) and when it is given the files.

usage: layers_test.py CHECK_LAYERS"""
import os
import subprocess
import sys
import tempfile

# A tree whose rooms include only what they may.
SOUND = {
    "messages/Result.h": "#pragma once\n#include <optional>\n",
    "files/Outputs.cpp": '#include "files/Outputs.h"\n#include <sys/stat.h>\n#include "messages/Result.h"\n',
    "files/Outputs.h": "#pragma once\n",
    "formats/PngText.cpp": '#include "messages/Result.h"\n#include "screen/Screen.h"\n',
    "formats/ScreenPng.cpp": "#include <png.h>\n",
    "runs/PngRun.cpp": '#include "formats/PngText.h"\n#include "window/Pacer.h"\n#include <string>\n',
    "runner/Run.cpp": '#include "runs/RunFile.h"\n#include "files/Outputs.h"\n#include "formats/ScreenPng.h"\n',
    "screen/Screen.h": "#pragma once\n#include <vector>\n",
    "app/Main.cpp": '#include "runner/Run.h"\n#include "game/Game.h"\n',
}

# Each wrong file, added to the sound tree alone, and what the refusal says.
WRONG = [
    ("files/Bad.cpp", '#include "messages/Result.h"\n#include "runs/RunFile.h"\n',
     "files/Bad.cpp:2: files/ may not include \"runs/RunFile.h\""),
    ("runs/Bad.cpp", '#include "runner/Options.h"\n', "runs/Bad.cpp:1: runs/ may not include \"runner/Options.h\""),
    ("runs/Bad.cpp", '#include <string>\n#include "files/Outputs.h"\n',
     "runs/Bad.cpp:2: runs/ may not include \"files/Outputs.h\""),
    ("formats/Bad.cpp", '#include "runner/Run.h"\n', "formats/Bad.cpp:1: formats/ may not include \"runner/Run.h\""),
    ("formats/Bad.cpp", '#include "runs/PngRun.h"\n', "formats/Bad.cpp:1: formats/ may not include \"runs/PngRun.h\""),
    ("messages/Bad.cpp", '#include "screen/Screen.h"\n',
     "messages/Bad.cpp:1: messages/ may not include \"screen/Screen.h\""),
    ("runs/Bad.cpp", "#include <unistd.h>\n",
     "runs/Bad.cpp:1: runs/ touches no file, signal or loaded library: not <unistd.h>"),
    ("runner/Bad.cpp", "#include <zlib.h>\n", "runner/Bad.cpp:1: <zlib.h> belongs in formats/ only"),
    ("backends/sdl/Bad.cpp", '#include "runs/TakeBack.h"\n',
     "backends/sdl/Bad.cpp:1: backends/sdl/ may not include \"runs/TakeBack.h\""),
]


def git(root, *args):
    subprocess.run(["git", "-C", root, *args], check=True, capture_output=True)


def tree(root, files):
    git(root, "init", "-q")
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    git(root, "add", "-A")


def check(tool, root, files=(), cwd=None):
    """The tool's status and output: told the root, or run inside it."""
    args = [sys.executable, tool] + ([] if cwd else ["--root", root]) + list(files)
    run = subprocess.run(args, capture_output=True, text=True, cwd=cwd)
    return run.returncode, run.stdout + run.stderr


def main():
    tool = os.path.abspath(sys.argv[1])
    failures = []

    def expect(what, got, status, said):
        if got[0] != status or said not in got[1]:
            failures.append(f"{what}: status {got[0]} (want {status}), said {got[1]!r} (want {said!r})")

    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "sound")
        os.mkdir(root)
        tree(root, SOUND)
        expect("a sound tree, all it tracks", check(tool, root), 0, "")
        expect("a sound tree, from inside it", check(tool, root, cwd=os.path.join(root, "runs")), 0, "")
        expect("a sound tree, file by file", check(tool, root, sorted(SOUND)), 0, "")
        # An untracked wrong file is no part of what git tracks, but is checked
        # when it is named.
        with open(os.path.join(root, "runs", "Stray.cpp"), "w", encoding="utf-8") as f:
            f.write('#include "files/Outputs.h"\n')
        expect("a stray file git does not track", check(tool, root), 0, "")
        expect("a stray file named", check(tool, root, ["runs/Stray.cpp"]), 1, "runs/ may not include")

        for number, (path, text, said) in enumerate(WRONG):
            root = os.path.join(scratch, f"wrong{number}")
            os.mkdir(root)
            tree(root, {**SOUND, path: text})
            expect(f"{path}, all it tracks", check(tool, root), 1, said)
            expect(f"{path}, from inside it", check(tool, root, cwd=root), 1, said)
            expect(f"{path}, named", check(tool, root, [path]), 1, said)
            expect(f"{path}, the sound files named", check(tool, root, sorted(SOUND)), 0, "")

    for failure in failures:
        print(failure)
    print(f"layers_test: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
