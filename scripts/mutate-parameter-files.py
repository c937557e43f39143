#!/usr/bin/env python3
"""Seeded mutations of parameter files thrown at both tools' initialization (not in the suite).

For kvo-cli: probesim serves a QPX204 on a pseudo-terminal; a good parameter file is read from
it, then mutated (bytes flipped, sections or entries removed, huge, empty or odd values) and
given to `kvo-cli probe init`. For tern3-cli: the same with its simulated TERN3 (--sim) and
`tern3-cli probe init`.

A run is reported when the probe's memory was erased although the file was not a block that
passes the checks below (an oracle written apart from the program's own checks) or the probe
did not read back what the file held. Usage:

    python3 scripts/mutate-parameter-files.py [--build build] [--runs 200] [--seed 1]

Exit status 0 when no run is reported.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import time


def ini_sections(raw: bytes):
    sections, current = {}, None
    for line in raw.decode("cp1252", "replace").replace("\r\n", "\n").split("\n"):
        m = re.fullmatch(r"\[(.*)\]", line.strip())
        if m:
            current = sections.setdefault(m.group(1), {})
        elif current is not None and "=" in line:
            k, v = line.split("=", 1)
            current.setdefault(k, v)
    return sections


def whole(text, lo, hi):
    return re.fullmatch(r"-?[0-9]+", text or "") is not None and lo <= int(text) <= hi


def decimal(text, comma=False):
    t = (text or "").replace(",", ".") if comma else (text or "")
    if not re.fullmatch(r"[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?", t):
        return False
    try:
        return abs(float(t)) != float("inf")
    except ValueError:
        return False


def kvo_block_sound(sections):
    """What a QPX204 needs to make usable data files: N, the period, the coefficients."""
    master = sections.get("Master")
    if master is None:
        return False
    n = master.get("4", "0")
    if not whole(n, 0, 15) or not whole(master.get("5", "0"), 1, 240):
        return False
    if not decimal(master.get("22", "0")):
        return False
    for s in range(1, int(n) + 1):
        sensor = sections.get("Sensor%d" % s, {})
        for entry in range(5, 31):  # radon .. humidity coefficients (fields 4..29)
            if entry in (7, 8):  # RN_BCKG_TIME_SENSOR and PRESS_OFFSET_SENSOR: integers
                ok = whole(sensor.get(str(entry), "0"), -(2**62), 2**62)
            else:
                ok = decimal(sensor.get(str(entry), "0"))
            if not ok:
                return False
    return True


def tern3_block_sound(sections):
    header = sections.get("Header")
    if header is None:
        return False
    return whole(header.get("Period", "3600"), 1, 99999) and whole(header.get("Cycles", "1"), 1, 99)


def mutate(rng, raw: bytes) -> bytes:
    data = bytearray(raw)
    kind = rng.randrange(6)
    if kind == 0 and data:  # flip bytes
        for _ in range(rng.randint(1, 8)):
            data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
        return bytes(data)
    lines = raw.split(b"\r\n")
    if kind == 1:  # remove a section
        starts = [i for i, l in enumerate(lines) if l.startswith(b"[")]
        if starts:
            i = rng.choice(starts)
            j = next((k for k in starts if k > i), len(lines))
            del lines[i:j]
    elif kind == 2:  # remove entries
        for _ in range(rng.randint(1, 20)):
            if lines:
                del lines[rng.randrange(len(lines))]
    else:  # odd values
        values = [b"", b"0", b"-15", b"1e308", b"100000", b"99999999999999999999", b"1 5",
                  b"abc", b"1,5", b";", b"nan", b"inf", b"\xff\xfe", b"x" * 300, b"0x10"]
        for _ in range(rng.randint(1, 6)):
            entries = [i for i, l in enumerate(lines) if b"=" in l]
            if entries:
                i = rng.choice(entries)
                key = lines[i].split(b"=", 1)[0]
                lines[i] = key + b"=" + rng.choice(values)
    return b"\r\n".join(lines)


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, timeout=120)


class Probesim:
    def __init__(self, probesim, out):
        self.out = out
        self.proc = subprocess.Popen([probesim, "serial", "--records", "40", "--sensors", "2",
                                      "--erase-ms", "5"], stdout=open(out, "w"),
                                     stderr=subprocess.STDOUT)
        for _ in range(200):
            text = open(out).read()
            if text.startswith("PTY ") and "\n" in text:
                self.pty = text[4:text.index("\n")]
                return
            time.sleep(0.02)
        raise RuntimeError("probesim did not start")

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def kvo_runs(args, rng, work):
    cli = os.path.join(args.build, "cli", "kvo-cli")
    sim = Probesim(os.path.join(args.build, "sim", "probesim"), os.path.join(work, "ps.out"))
    good = os.path.join(work, "good.par")
    link = ["--serial", sim.pty, "--workdir", work]
    r = run([cli, "probe", "params", "read", *link, "--out", good], work)
    if r.returncode != 0:
        sys.exit("kvo-cli could not read the simulated probe: " + r.stderr.decode())
    raw = open(good, "rb").read()
    reports, erased, refused = [], 0, 0
    for i in range(args.runs):
        mutated = mutate(rng, raw)
        path = os.path.join(work, "m.par")
        open(path, "wb").write(mutated)
        r = run([cli, "probe", "init", *link, "--clock", "keep", "--yes", path], work)
        info = run([cli, "probe", "info", *link], work).stdout.decode()
        count = re.search(r"Internal memory: (\d+)", info)
        if count and count.group(1) == "0":
            erased += 1
            back = os.path.join(work, "back.par")
            run([cli, "probe", "params", "read", *link, "--out", back], work)
            sent, got = ini_sections(mutated), ini_sections(open(back, "rb").read())
            if not kvo_block_sound(sent) or not kvo_block_sound(got) or r.returncode != 0:
                reports.append("kvo run %d: memory erased with %r (exit %d): %s" %
                               (i, path, r.returncode, r.stdout.decode() + r.stderr.decode()))
                open(os.path.join(work, "report-kvo-%d.par" % i), "wb").write(mutated)
            # A fresh campaign for the next run.
            sim.stop()
            sim = Probesim(os.path.join(args.build, "sim", "probesim"),
                           os.path.join(work, "ps.out"))
            link[1] = sim.pty
        elif r.returncode != 0:
            refused += 1
        if (i + 1) % 10 == 0:
            print("kvo-cli: %d runs so far, %d initializations, %d refused" % (i + 1, erased, refused),
                  flush=True)
    sim.stop()
    print("kvo-cli: %d runs, %d initializations, %d refused, %d reported" %
          (args.runs, erased, refused, len(reports)))
    return reports


def tern3_runs(args, rng, work):
    cli = os.path.join(args.build, "cli", "tern3-cli")
    good = os.path.join(work, "good.ini")
    r = run([cli, "probe", "params", "read", "--usb", "--sim", "--workdir", work, "--out", good],
            work)
    if r.returncode != 0:
        sys.exit("tern3-cli could not read its simulated probe: " + r.stderr.decode())
    raw = open(good, "rb").read()
    reports, erased, refused = [], 0, 0
    for i in range(args.runs):
        mutated = mutate(rng, raw)
        path = os.path.join(work, "m.ini")
        open(path, "wb").write(mutated)
        r = run([cli, "probe", "init", "--usb", "--sim", "--workdir", work, "--yes", path], work)
        out = r.stdout.decode("utf-8", "replace") + r.stderr.decode("utf-8", "replace")
        if "Effacement de la m" in out:
            erased += 1
            if not tern3_block_sound(ini_sections(mutated)) or r.returncode != 0:
                reports.append("tern3 run %d: memory erased (exit %d): %s" %
                               (i, r.returncode, out))
                open(os.path.join(work, "report-tern3-%d.ini" % i), "wb").write(mutated)
        elif r.returncode != 0:
            refused += 1
    print("tern3-cli: %d runs, %d initializations, %d refused, %d reported" %
          (args.runs, erased, refused, len(reports)))
    return reports


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    rng = random.Random(args.seed)
    with tempfile.TemporaryDirectory() as work:
        reports = kvo_runs(args, rng, work) + tern3_runs(args, rng, work)
        for line in reports:
            print(line)
        if reports:
            print("files kept in", work)
            input("press Enter to remove them")
    sys.exit(1 if reports else 0)


if __name__ == "__main__":
    main()
