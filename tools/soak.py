#!/usr/bin/env python3
"""Soaks a (sanitized) zoklad with seeded random key scripts, run headless on
every core until a budget of keys read is spent.

Script seeds are SEED, SEED+1, ...; an even seed gives a random script, an odd
one a script grown to survive: keys are added a chunk at a time, and a key after
which the hero dies of a fall is dropped, so the hero lives to the end and the
game is played far longer than random keys would let him.

Every run must exit with status 0, print nothing, read exactly the keys it was
typed (a prefix of them if the game ended), and leave a sane state; replaying
its --record must hold to the record's checks (a check that fails is a line on
stderr) and give the same record, the same state and the same screenshot, byte
for byte. A failing script is kept, and printed with the commands that
replay it.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import time

# Key tokens as --record writes them, so a record can be compared with the
# script token by token. Weighted towards play.
PLAY_KEYS = [
    ("Right", 20), ("Left", 14), ("Space", 12), ("Up", 10), ("Down", 8), ("PgDn", 8), ("Enter", 4),
]
OTHER_WEIGHT = 4
# Ordinary keys with a name; every other code below 33 or above 126 is chr:N.
ORDINARY_NAMES = {8: "Backspace", 9: "Tab", 13: "Enter", 27: "Esc", 32: "Space"}
EXTENDED_NAMES = {
    59: "F1", 60: "F2", 61: "F3", 62: "F4", 63: "F5", 64: "F6", 65: "F7", 66: "F8", 67: "F9", 68: "F10",
    71: "Home", 72: "Up", 73: "PgUp", 75: "Left", 77: "Right", 79: "End", 80: "Down", 81: "PgDn",
    82: "Ins", 83: "Del", 133: "F11", 134: "F12",
}
ESC_CODE = 27  # the game quits on any key whose last byte is 27, ext:27 too
RANDOM_ESC_CHANCE = 0.003
ESC_AT_END_CHANCE = 0.5

RANDOM_LENGTHS = (1, 600)
GROWN_LENGTHS = (20, 400)
GROW_CHUNK = 16
# Read after a probe's keys: a death on its last key is then dismissed by the first
# of them, and the game ends; a live hero reads both and the script runs out.
PROBE_TAIL = ["PgDn", "PgDn"]

# A headless run takes milliseconds; one that takes this long is stuck.
RUN_TIMEOUT = 60

FLAGS = ("briefed", "boxKilled", "escaped", "stance")
SCREEN_ROWS = 30


def ordinary_token(code):
    if code in ORDINARY_NAMES:
        return ORDINARY_NAMES[code]
    plain = 33 <= code <= 126 and chr(code) != "#"
    return chr(code) if plain else f"chr:{code}"


def extended_token(code):
    return EXTENDED_NAMES.get(code, f"ext:{code}")


def other_key(rng, allow_esc):
    while True:
        if rng.random() < 0.5:
            code = rng.randint(1, 255)
            token = ordinary_token(code)
        else:
            code = rng.randint(0, 255)
            token = extended_token(code)
        if allow_esc or code != ESC_CODE:
            return token


def play_key(rng, allow_esc):
    if allow_esc and rng.random() < RANDOM_ESC_CHANCE:
        return "Esc"
    total = sum(w for _, w in PLAY_KEYS) + OTHER_WEIGHT
    pick = rng.uniform(0, total)
    for token, weight in PLAY_KEYS:
        if pick < weight:
            return token
        pick -= weight
    return other_key(rng, allow_esc)


def state_problems(state):
    problems = []
    for name in ("stage", "heroX", "heroY", "facing", "delayTotal", *FLAGS):
        if not isinstance(state.get(name), (int, float)):
            problems.append(f"{name} missing or not a number")
    if problems:
        return problems
    if state["stage"] not in (1, 2):
        problems.append(f"stage {state['stage']}")
    for name in FLAGS:
        if state[name] not in (0, 1):
            problems.append(f"{name} {state[name]}")
    if state["facing"] not in (0, 1, 2):
        problems.append(f"facing {state['facing']}")
    if state["stage"] == 2 and not (state["boxKilled"] == 1 and state["escaped"] == 1):
        problems.append("stage 2 without boxKilled and escaped")
    if not isinstance(state.get("ended"), bool):
        problems.append("ended missing")
    text = state.get("text")
    if not (isinstance(text, list) and len(text) == SCREEN_ROWS and all(isinstance(r, str) for r in text)):
        problems.append("text is not 30 rows")
    return problems


class Failure(Exception):
    pass


class Runner:
    """Runs one script's zoklad processes in a folder of its own."""

    def __init__(self, zoklad, folder):
        self.zoklad = zoklad
        self.folder = folder
        self.runs = 0
        self.keys_read = 0

    def path(self, name):
        return os.path.join(self.folder, name)

    def _zoklad(self, keys_file, prefix):
        outputs = {kind: self.path(f"{prefix}.{kind}") for kind in ("record", "state", "png")}
        command = [self.zoklad, "--headless", "--keys-file", keys_file, "--record", outputs["record"],
                   "--state", outputs["state"], "--screenshot", outputs["png"]]
        try:
            done = subprocess.run(command, capture_output=True, timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"no end after {RUN_TIMEOUT} s: {' '.join(command)}")
        if done.returncode != 0 or done.stdout or done.stderr:
            message = (done.stderr or done.stdout).decode(errors="replace").strip().splitlines()
            tail = "\n    ".join(message[-12:])
            said = "" if done.returncode else ", and output"
            raise Failure(f"exit status {done.returncode}{said} from {' '.join(command)}\n    {tail}")
        try:
            with open(outputs["record"]) as f:
                record_text = f.read()
            with open(outputs["state"], "rb") as f:
                state_bytes = f.read()
            with open(outputs["png"], "rb") as f:
                png = f.read()
        except OSError as e:
            raise Failure(f"an output is missing: {e}")
        return record_text, state_bytes, png

    def run(self, keys):
        """Runs keys, checks the run and its replay; returns (state, keys read)."""
        script = self.path("script.keys")
        with open(script, "w") as f:
            f.write(" ".join(keys) + "\n")
        record_text, state_bytes, png = self._zoklad(script, "run")
        self.runs += 1
        # The record's keys; its comment lines are the run's header and checks.
        record = [token for line in record_text.splitlines() if not line.lstrip().startswith("#")
                  for token in line.split()]
        self.keys_read += len(record)
        try:
            state = json.loads(state_bytes)
        except ValueError as e:
            raise Failure(f"state is not JSON: {e}")
        problems = state_problems(state)
        if problems:
            raise Failure("insane state: " + "; ".join(problems))
        if record != keys[: len(record)] or (len(record) < len(keys) and not state["ended"]):
            raise Failure(f"the record is not the {len(record)} keys typed first")
        if not png.startswith(b"\x89PNG\r\n\x1a\n"):
            raise Failure("the screenshot is not a PNG")

        replay = self._zoklad(self.path("run.record"), "replay")
        for what, first, again in zip(("record", "state", "screenshot"), (record_text, state_bytes, png), replay):
            if first != again:
                raise Failure(f"replaying the record gives a different {what}")
        return state, record


def random_script(rng):
    keys = [play_key(rng, allow_esc=True) for _ in range(rng.randint(*RANDOM_LENGTHS))]
    if rng.random() < ESC_AT_END_CHANCE:
        keys.append("Esc")
    return keys


def grown_script(rng, runner):
    """Grows keys the hero survives; checks every probe on the way."""
    target = rng.randint(*GROWN_LENGTHS)
    kept, pending = [], []
    probes_left = 2 * target
    while len(kept) < target and probes_left > 0:
        probes_left -= 1
        chunk = pending + [play_key(rng, allow_esc=False) for _ in range(GROW_CHUNK - len(pending))]
        probe = kept + chunk
        state, record = runner.run(probe + PROBE_TAIL)
        if not state["ended"]:
            kept, pending = probe, []
            continue
        # No Esc among the keys: the game ended in a death, dismissed by the last
        # key read; the one before it was fatal.
        fatal = len(record) - 2
        if fatal < len(kept):
            raise Failure(f"the hero died on key {fatal + 1}, within keys he survived before")
        kept, pending = probe[:fatal], probe[fatal + 1:]
    if rng.random() < ESC_AT_END_CHANCE:
        return kept + ["Esc"], True
    return kept, False


def soak_one(zoklad, seed, scratch, keep):
    """One script: returns (runs, keys read, how far it got, failure or None)."""
    rng = random.Random(seed)
    grown = seed % 2 == 1
    folder = tempfile.mkdtemp(prefix=f"seed{seed}-", dir=scratch)
    runner = Runner(zoklad, folder)
    failure, reached = None, None
    try:
        if grown:
            keys, quits = grown_script(rng, runner)
            state, _ = runner.run(keys)
            if not quits and state["ended"]:
                raise Failure("the grown script ended the game: the hero died on keys he survived before")
        else:
            state, _ = runner.run(random_script(rng))
        reached = "stage 2" if state["stage"] == 2 else "box killed" if state["boxKilled"] == 1 else None
    except Failure as e:
        kept = os.path.join(keep, f"seed{seed}.keys")
        os.makedirs(keep, exist_ok=True)
        shutil.copy(runner.path("script.keys"), kept)
        failure = (f"FAIL seed {seed} ({'grown' if grown else 'random'}): {e}\n"
                   f"  replay it: {zoklad} --headless --keys-file {kept} --state s.json --screenshot s.png\n"
                   f"  or the soak of that seed alone: {sys.argv[0]} {zoklad} --seed {seed} --scripts 1")
    shutil.rmtree(folder, ignore_errors=True)
    return runner.runs, runner.keys_read, reached, failure


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("zoklad", help="the zoklad to soak, built with -DZOKLAD_SANITIZE=ON")
    parser.add_argument("--seed", type=int, default=1, help="the first script's seed (default 1)")
    parser.add_argument("--keys", type=int, default=750_000,
                        help="stop starting scripts once this many keys were read (default 750000: "
                             "under two minutes on 2 cores)")
    parser.add_argument("--scripts", type=int, help="run exactly this many scripts instead of a key budget")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)),
                        help="parallel scripts (default: every core it may use)")
    parser.add_argument("--keep", default="build/soak-failures", help="where failing scripts are kept")
    args = parser.parse_args()
    zoklad = os.path.abspath(args.zoklad)
    keep = os.path.abspath(args.keep)
    if not os.access(zoklad, os.X_OK):
        parser.error(f"{args.zoklad} is not an executable")
    scratch_root = "/dev/shm" if os.path.isdir("/dev/shm") else None
    scratch = tempfile.mkdtemp(prefix="zoklad-soak-", dir=scratch_root)

    start = time.monotonic()
    scripts = runs = keys_read = 0
    failures = []
    reached = {"box killed": 0, "stage 2": 0}
    next_seed = args.seed
    last_seed = args.seed + args.scripts if args.scripts is not None else None

    def more_to_start():
        if last_seed is not None:
            return next_seed < last_seed
        return keys_read < args.keys

    try:
        with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
            running = set()
            while running or more_to_start():
                while more_to_start() and len(running) < args.jobs:
                    running.add(pool.submit(soak_one, zoklad, next_seed, scratch, keep))
                    next_seed += 1
                done, running = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in done:
                    r, k, got_to, failure = future.result()
                    scripts += 1
                    runs += r
                    keys_read += k
                    if got_to:
                        reached[got_to] += 1
                    if failure:
                        failures.append(failure)
                        print(failure, flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    seconds = time.monotonic() - start
    print(f"soak: the scripts ended with the box killed in stage 1 in {reached['box killed']}, "
          f"in stage 2 in {reached['stage 2']}")
    print(f"soak: seeds {args.seed}-{next_seed - 1}: {scripts} scripts, {runs} runs (each replayed), "
          f"{keys_read} keys read, {seconds:.1f} s on {args.jobs} jobs: {scripts - len(failures)} passed, "
          f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
