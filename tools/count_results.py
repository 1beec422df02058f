"""Adds up the case counts of every test program and suite of a test run.

Reads <results>/<preset>/*.xml (GoogleTest's XML, and the e2e harness's in the same
form) and <results>/<preset>.failed-programs (ctest entries that did not pass); a
failing program that left no counts is one failed case. Prints "N passed, M failed"
last and exits 1 when anything failed.
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

results, build_failures = sys.argv[1], int(sys.argv[2])
passed = failed = 0
for preset_dir in sorted(d for d in glob.glob(os.path.join(results, "*")) if os.path.isdir(d)):
    preset = os.path.basename(preset_dir)
    counted = set()
    for path in sorted(glob.glob(os.path.join(preset_dir, "*.xml"))):
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError:
            continue
        tests = int(root.get("tests", 0))
        bad = int(root.get("failures", 0)) + int(root.get("errors", 0))
        skipped = int(root.get("skipped", 0)) + int(root.get("disabled", 0))
        passed += max(tests - bad - skipped, 0)
        failed += bad
        counted.add(os.path.splitext(os.path.basename(path))[0])
        print("%-12s %-28s %4d passed, %d failed" % (preset, counted and os.path.basename(path)[:-4],
                                                    max(tests - bad - skipped, 0), bad))
    listing = os.path.join(results, preset + ".failed-programs")
    if os.path.exists(listing):
        for name in open(listing).read().split():
            stem = re.sub(r"^e2e_", "", name)
            if name not in counted and stem not in counted:
                print("%-12s %-28s did not report its cases: 1 failed" % (preset, name))
                failed += 1
failed += build_failures
if build_failures:
    print("%d build(s) failed" % build_failures)
print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
