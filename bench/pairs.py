#!/usr/bin/env python3
"""Times two commands as whole processes in interleaved pairs (A B A B ...), after a warm-up
of each, and prints per figure (wall and processor seconds) the median of A, of B and of the
ratio A/B pair by pair, with the ratio's least and greatest. Output of both goes to
/dev/null.
  pairs.py RUNS DIR 'COMMAND A' 'COMMAND B'   (each split as a shell splits words)"""
import os
import shlex
import statistics
import sys
import time


def run(argv, cwd):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.chdir(cwd)
        null = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(null, fd)
        try:
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        sys.exit(f"pairs.py: {argv[0]} failed ({status})")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    runs, cwd, a, b = int(sys.argv[1]), sys.argv[2], shlex.split(sys.argv[3]), shlex.split(sys.argv[4])
    run(a, cwd)
    run(b, cwd)
    pairs = [(run(a, cwd), run(b, cwd)) for _ in range(runs)]
    for name, k in (("wall", 0), ("cpu", 1)):
        ra = [p[0][k] for p in pairs]
        rb = [p[1][k] for p in pairs]
        ratio = [x / y for x, y in zip(ra, rb) if y > 0]
        print(f"{name:4} A {statistics.median(ra) * 1000:10.2f} ms  B {statistics.median(rb) * 1000:10.2f} ms  "
              f"A/B {statistics.median(ratio):6.3f}x ({min(ratio):.3f} to {max(ratio):.3f}), {runs} pairs")


main()
