"""Adds up the case counts of every test program and suite of a test run.

Reads <results>/<preset>/*.xml (GoogleTest's XML, and the e2e harness's in the same form)
case by case, and <results>/<preset>.failed-programs (ctest entries that did not pass); a
failing program that left no counts is one failed case. Prints one line per program, then
every skipped case with its reason, then "K skipped" and "N passed, M failed" last; exits
1 when anything failed.

usage: count_results.py RESULTS-DIR BUILD-FAILURES
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET


def outcome(case):
    """("passed" | "failed" | "skipped", reason) of one <testcase>."""
    if case.find("failure") is not None or case.find("error") is not None:
        return "failed", ""
    skipped = case.find("skipped")
    if skipped is not None or case.get("result") == "skipped":
        text = skipped.get("message", "") if skipped is not None else ""
        lines = [line for line in text.splitlines() if line.strip()]
        # GoogleTest puts the file and line first, then the reason.
        return "skipped", (lines[-1] if lines else "no reason given")
    if case.get("status") == "notrun":
        return "skipped", "disabled"
    return "passed", ""


def main():
    results, build_failures = sys.argv[1], int(sys.argv[2])
    passed = failed = 0
    skips = []
    for preset_dir in sorted(d for d in glob.glob(os.path.join(results, "*")) if os.path.isdir(d)):
        preset = os.path.basename(preset_dir)
        counted = set()
        for path in sorted(glob.glob(os.path.join(preset_dir, "*.xml"))):
            program = os.path.splitext(os.path.basename(path))[0]
            try:
                root = ET.parse(path).getroot()
            except ET.ParseError:
                continue  # an unreadable report counts as a program that left none
            counts = {"passed": 0, "failed": 0, "skipped": 0}
            for case in root.iter("testcase"):
                kind, reason = outcome(case)
                counts[kind] += 1
                if kind == "skipped":
                    skips.append("%s %s %s.%s: %s" % (preset, program, case.get("classname", ""),
                                                     case.get("name", ""), reason))
            # A report without its cases (a suite that failed before any) still counts.
            counts["failed"] = max(counts["failed"], int(root.get("failures", 0)) +
                                   int(root.get("errors", 0)))
            passed += counts["passed"]
            failed += counts["failed"]
            counted.add(program)
            print("%-12s %-28s %4d passed, %d failed, %d skipped"
                  % (preset, program, counts["passed"], counts["failed"], counts["skipped"]))
        listing = os.path.join(results, preset + ".failed-programs")
        if os.path.exists(listing):
            with open(listing) as f:
                names = f.read().split()
            for name in names:
                stem = re.sub(r"^e2e_", "", name)
                if name not in counted and stem not in counted:
                    print("%-12s %-28s did not report its cases: 1 failed" % (preset, name))
                    failed += 1
    for line in skips:
        print("skipped: " + line)
    failed += build_failures
    if build_failures:
        print("%d build(s) failed" % build_failures)
    print("%d skipped" % len(skips))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
