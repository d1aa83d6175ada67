#!/usr/bin/env python3
"""What a run costs to hold, in one run of each case: the peak memory of
--verify across the run's length (5,000 and 50,000 keys, within 1.2 times) and
across the number of files (10 and 1,000 of the longer run, within 1.2 times),
and the peak of reading a picture's or a file's run beside three times the
run's size (the bound), for the field bomb (check lines of a thousand tiny
fields, 63 MiB packed into 90 KB) and for the densest runs the checks' rules
let through.

Each figure is the peak resident size of the largest process (the program, or
one of --verify's replays, as /usr/bin/time gives it) and, for --verify, the peak of
all its processes at once, sampled every few milliseconds.

Usage: bench/bounds.py path/to/zoklad
"""
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

MIB = 1 << 20
WORKERS = 8
RUN_BYTES = 63 * MIB  # just under the 64 MiB a picture's run may be
HEADER = b"# zoklad run 1, Zok Lad 1.0.0\n"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def picture(run):
    """A one-pixel PNG whose zoklad-run zTXt chunk holds `run`."""
    header = struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)
    text = b"zoklad-run\0\0" + zlib.compress(run, 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"zTXt", text) +
            chunk(b"IDAT", zlib.compress(b"\0\0")) + chunk(b"IEND", b""))


def filled(line):
    """A run of `line` over and over, RUN_BYTES long at most."""
    return HEADER + line * ((RUN_BYTES - len(HEADER)) // len(line))


def tree_rss_kb(root):
    """The resident size of all the descendants of `root` now, in KiB."""
    parents = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            parents[int(name)] = int(fields[1])
        except (OSError, IndexError, ValueError):
            pass
    family, grew = {root}, True
    while grew:
        more = {pid for pid, parent in parents.items() if parent in family} - family
        family |= more
        grew = bool(more)
    total = 0
    for pid in family - {root}:
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def peak(args, sample=False):
    """(largest process's peak KiB, all its processes' sampled peak KiB, status).

    The largest is /usr/bin/time's %M: the program's peak or that of the
    largest of its children. (wait4 from here would count this script's own
    memory, which a child shares until it runs the program.)"""
    with tempfile.NamedTemporaryFile("r") as measured:
        timed = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", measured.name] + args,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        highest = 0
        while sample and timed.poll() is None:
            highest = max(highest, tree_rss_kb(timed.pid))
            time.sleep(0.002)
        timed.wait()
        lines = measured.read().split("\n")
    status = 0
    if lines[0].startswith("Command exited with non-zero status"):
        status = int(lines[0].split()[-1])
        lines = lines[1:]
    return int(lines[0]), highest, status
def mb(kb):
    return f"{kb / 1024:.1f} MB"


def main():
    zoklad = sys.argv[1]
    failed = False
    with tempfile.TemporaryDirectory() as work:
        def path(name):
            return os.path.join(work, name)

        def record(keys, name):
            with open(path(name + ".script"), "w") as f:
                f.write("Space Enter PgDn\n" + "Right Left\n" * ((keys - 3) // 2))
            subprocess.run([zoklad, "--headless", "--keys-file", path(name + ".script"), "--record", path(name)],
                           check=True)
            return path(name)

        def within(name, figure, floor, most, beside="beside"):
            nonlocal failed
            ratio = figure / floor
            print(f"{name:<62} {mb(figure):>9}  {beside} {mb(floor):>9}  ratio {ratio:.2f} (at most {most})")
            failed = failed or ratio > most

        # As many replays at once whatever the machine, so that all of them
        # together compare too.
        usable = sorted(os.sched_getaffinity(0))
        os.sched_setaffinity(0, usable[:WORKERS])
        print(f"(--verify on {min(WORKERS, len(usable))} processors: as many replays at once)")

        # --verify across the run's length.
        short, long = record(5000, "5000.keys"), record(50000, "50000.keys")
        (short_max, short_all, _), (long_max, long_all, _) = peak([zoklad, "--verify", short], True), peak(
            [zoklad, "--verify", long], True)
        within("--verify 50,000 keys / 5,000, largest process", long_max, short_max, 1.2)
        within("--verify 50,000 keys / 5,000, all at once", long_all, short_all, 1.2)

        # --verify across the number of files.
        many = [long] * 1000
        (few_max, few_all, _), (many_max, many_all, _) = peak([zoklad, "--verify"] + many[:10], True), peak(
            [zoklad, "--verify"] + many, True)
        within("--verify 1,000 files / 10, largest process", many_max, few_max, 1.2)
        within("--verify 1,000 files / 10, all at once", many_all, few_all, 1.2)

        os.sched_setaffinity(0, usable)

        # A run's cost beside its size, from a picture and from a file.
        thousand = b"x\n# check 0123456789abcdef" + b" a=0" * 1000 + b"\n"
        sixteen = b"x\n# check 0123456789abcdef" + b"".join(b" %c=0" % c for c in b"abcdefghijklmnop") + b"\n"
        cases = [
            ("the field bomb", filled(thousand)),
            ("16 variables a check, one after each key", filled(sixteen)),
            ("a bare check after each key", filled(b"x\n# check 0123456789abcdef\n")),
            ("keys alone", filled(b"x " * 32 + b"\n")),
        ]
        for name, run in cases:
            packed = picture(run)
            if name == "the field bomb":
                print(f"(the field bomb: a picture of {len(packed):,} B carrying a run of {len(run):,} B)")
            with open(path("run.png"), "wb") as f:
                f.write(packed)
            with open(path("run.keys"), "wb") as f:
                f.write(run)
            bound = 3 * len(run) / 1024
            for kind, file in (("picture", path("run.png")), ("file", path("run.keys"))):
                for how in ("--keys-file", "--verify"):
                    args = [zoklad, "--headless", how, file] if how == "--keys-file" else [zoklad, how, file]
                    largest, _, status = peak(args)
                    within(f"{name}, {kind}, {how} (status {status})", largest, bound, 1.0, "bound (3 × the run)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
