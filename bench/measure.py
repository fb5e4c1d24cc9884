#!/usr/bin/env python3
"""Runs commands in turns and prints medians: the benchmarks' stopwatch.

Usage: measure.py RUNS NAME COMMAND [NAME COMMAND ...]

Each COMMAND is one string of shell-like words (no shell runs it; a word
"<" or ">" followed by a path redirects standard input or output; leading
words NAME=VALUE set the environment, and the value @fresh stands for a new
empty folder, made before and removed after that run, outside its time:
XDG_CACHE_HOME=@fresh times a start with an empty cache). The
commands run one after another, RUNS rounds, so that all meet the same load
on a shared machine. Printed per command: the median, least and greatest
wall time, the median processor time (user + system) and the median peak
resident memory; then, for each command after the first, the ratio of its
median wall and processor times to the first command's, with the least and
greatest ratio of one round. Exit status 1 when a command fails (status
above 1: grep answers 1 when nothing matched).
"""
import os
import shlex
import shutil
import statistics
import sys
import tempfile
import time


def run(words):
    stdin, stdout = None, None
    args = []
    env = dict(os.environ)
    fresh = []
    i = 0
    while i < len(words) and "=" in words[i] and not words[i].startswith("="):
        name, value = words[i].split("=", 1)
        if value == "@fresh":
            value = tempfile.mkdtemp(prefix="measure-")
            fresh.append(value)
        env[name] = value
        i += 1
    while i < len(words):
        if words[i] in ("<", ">") and i + 1 < len(words):
            if words[i] == "<":
                stdin = words[i + 1]
            else:
                stdout = words[i + 1]
            i += 2
            continue
        args.append(words[i])
        i += 1
    fin = os.open(stdin, os.O_RDONLY) if stdin else os.open(os.devnull, os.O_RDONLY)
    # Not /dev/null by default: grep stops at its first match when it sees that.
    fout = os.open(stdout or "/tmp/measure-py.out", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    start = time.perf_counter()
    pid = os.posix_spawnp(args[0], args, env, file_actions=[
        (os.POSIX_SPAWN_DUP2, fin, 0), (os.POSIX_SPAWN_DUP2, fout, 1)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(fin)
    os.close(fout)
    for folder in fresh:
        shutil.rmtree(folder, ignore_errors=True)
    code = os.waitstatus_to_exitcode(status)
    if code > 1 or code < 0:
        sys.exit("measure.py: %s failed with status %d" % (args[0], code))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    if len(sys.argv) < 4 or len(sys.argv) % 2 != 0:
        sys.exit(__doc__)
    runs = int(sys.argv[1])
    names = sys.argv[2::2]
    commands = [shlex.split(c) for c in sys.argv[3::2]]
    results = [[] for _ in commands]
    for _ in range(runs):
        for k, words in enumerate(commands):
            results[k].append(run(words))
    width = max(len(n) for n in names)
    print("%-*s %10s %10s %10s %10s %9s" % (width, "", "wall ms", "min", "max", "cpu ms", "peak MiB"))
    for name, r in zip(names, results):
        walls = [x[0] * 1e3 for x in r]
        print("%-*s %10.1f %10.1f %10.1f %10.1f %9.1f" % (
            width, name, statistics.median(walls), min(walls), max(walls),
            statistics.median(x[1] * 1e3 for x in r), statistics.median(x[2] for x in r)))
    base = results[0]
    for name, r in zip(names[1:], results[1:]):
        wall = [a[0] / b[0] for a, b in zip(r, base)]
        cpu = [a[1] / b[1] for a, b in zip(r, base) if b[1] > 0]
        mw = statistics.median(x[0] for x in r) / statistics.median(x[0] for x in base)
        mc = statistics.median(x[1] for x in r) / max(1e-9, statistics.median(x[1] for x in base))
        print("%s / %s: wall %.2f (%.2f-%.2f), cpu %.2f (%.2f-%.2f)" % (
            name, names[0], mw, min(wall), max(wall), mc, min(cpu or [0]), max(cpu or [0])))


if __name__ == "__main__":
    main()
