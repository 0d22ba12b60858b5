#!/usr/bin/env python3
"""What "kill -9" in the middle of a save leaves, counted outcome by outcome.

  bench/kill-outcomes.py ZUB WAY KILLS

WAY is "rename" (the usual save) or "inplace" (the file has a second hard link, so it is written
in place). Saves of a 3.4 MB signature, alternately in two layouts, are started and killed after
a random delay of up to 1.25 times the longest save; after each kill the file is compared with
what it held before and with the signature that was being saved.
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def settings(sig, box):
    return ("[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=%s\r\nBoxType=%d\r\n"
            "LeadingNL=0\r\n" % (sig, box))


def classify(now, old, new):
    if now == old:
        return "old file, whole"
    if now == new:
        return "new signature, whole"
    k = 0
    limit = min(len(now), len(new))
    while k < limit and now[k] == new[k]:
        k += 1
    if k < len(old) and now == new[:k] + old[k:]:
        return "new signature whole, then the old tail" if k == len(new) else "first part of the new, then the old tail"
    if k >= len(old) and now == new[:k]:
        return "first part of the new alone"
    return "anything else"


def main():
    zub, way, kills = sys.argv[1], sys.argv[2], int(sys.argv[3])
    top = tempfile.mkdtemp(prefix="zub-bench-")
    try:
        out = os.path.join(top, "out")
        os.mkdir(out)
        sig = os.path.join(out, "MYSIG.TXT")
        with open(sig, "wb") as f:
            f.write(b"old\r\n")
        if way == "inplace":
            os.link(sig, os.path.join(out, "LINK.TXT"))
        quote = "".join("line %d%s\n" % (i, "q" * 50) for i in range(50000))
        runs = []
        for box in (101, 107):
            run = os.path.join(top, str(box))
            os.mkdir(run)
            for name, text in (("ZUB.INI", settings(sig, box)), ("ZUBADR.TXT", "Elm Rd.\nBonn\n"), ("ZUBDATA.TXT", quote)):
                with open(os.path.join(run, name), "w", newline="") as f:
                    f.write(text)
            runs.append(run)
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
        whole, longest = [], 0.0
        for run in runs:
            start = time.monotonic()
            subprocess.run([zub, "SILENT"], cwd=run, env=env, check=True)
            longest = max(longest, time.monotonic() - start)
            with open(sig, "rb") as f:
                whole.append(f.read())
        rng = random.Random(8)
        counts = {}
        for kill in range(kills):
            with open(sig, "rb") as f:
                old = f.read()
            child = subprocess.Popen([zub, "SILENT"], cwd=runs[kill % 2], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, longest * 1.25))
            child.send_signal(signal.SIGKILL)
            child.wait()
            with open(sig, "rb") as f:
                outcome = classify(f.read(), old, whole[kill % 2])
            counts[outcome] = counts.get(outcome, 0) + 1
        print("%s: %d kills of a %.1f MB save (%.0f ms at most)" % (way, kills, len(whole[0]) / 1e6, longest * 1000))
        for outcome, n in sorted(counts.items(), key=lambda item: -item[1]):
            print("  %5d  %s" % (n, outcome))
    finally:
        shutil.rmtree(top)


if __name__ == "__main__":
    main()
