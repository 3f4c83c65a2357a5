"""Runs the end-to-end tests and prints a summary of what passed and failed.

    python3 tests/e2e/run.py [PATTERN...]

A pattern (unittest -k style, e.g. FullDirectory or '*tray*') runs only the
tests whose names match it.
"""
import sys
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))


def reason(trace):
    lines = [line for line in trace.strip().splitlines() if line.strip()]
    return lines[-1][:300] if lines else ""


def main(patterns):
    loader = unittest.TestLoader()
    if patterns:
        loader.testNamePatterns = [p if "*" in p else f"*{p}*" for p in patterns]
    suite = loader.discover(str(HERE), pattern="test_*.py", top_level_dir=str(HERE))
    started = time.time()
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    bad = [(t, "FAIL", tr) for t, tr in result.failures] + [(t, "ERROR", tr) for t, tr in result.errors]
    print(f"\nend-to-end summary: {result.testsRun - len(bad)} passed, {len(result.failures)} failed, "
          f"{len(result.errors)} errors, in {time.time() - started:.0f} s")
    for test, kind, trace in bad:
        print(f"  {kind} {test.id()}: {reason(trace)}")
    return 0 if result.wasSuccessful() and result.testsRun else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
