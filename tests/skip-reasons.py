#!/usr/bin/env python3
"""Says why each test of a ctest run was skipped, from the run's JUnit report (ctest
--output-junit): GoogleTest's message after "Skipped", or the line in which a script says it
skipped.   skip-reasons.py REPORT.xml"""
import sys
import xml.etree.ElementTree as ET


def reason(output):
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):  # GoogleTest: the message follows, up to its summary
            said = []
            for more in lines[i + 1:]:
                if more.startswith("[  SKIPPED ]"):
                    break
                said.append(more.strip())
            return " ".join(s for s in said if s) or "(the test said no reason)"
    said = [line.strip() for line in lines if "skip" in line.lower()]
    return said[0] if said else "(the test said no reason)"


def main():
    try:
        cases = ET.parse(sys.argv[1]).getroot().iter("testcase")
    except (IndexError, OSError, ET.ParseError):
        return 0
    skipped = [(c.get("name"), reason(c.findtext("system-out") or "")) for c in cases if c.find("skipped") is not None]
    if skipped:
        print(f"{len(skipped)} test{'s' if len(skipped) != 1 else ''} skipped:")
        for name, why in skipped:
            print(f"  {name.split('  # GetParam')[0]}: {why}")
    return 0


sys.exit(main())
