#!/usr/bin/env python3
"""bench/compare's peak-memory target and its decision of a miss, on fixed
numbers: the target is 4·N + N/8 + 8 MiB bytes for N students; a peak above
it is a miss (the script then ends with status 1), a peak at or below it is
not, and a peak not measured is neither.

    tests/bench/compare_memory_test.py <bench/compare>
"""

import importlib.machinery
import importlib.util
import sys
import unittest

MiB = 2**20


def load(path):
    # bench/compare is a script without the .py ending: loaded as a module
    # (its main() runs only as a script).
    loader = importlib.machinery.SourceFileLoader("compare", path)
    spec = importlib.util.spec_from_loader("compare", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


compare = None


def result(n, peak):
    """One size's results as measure() returns them: three runs of each."""
    run = (0.01, 0.005, 0.002)
    samples = {name: [run] * 3 for name in ("examdraw", "floor", "static floor", "shuf")}
    peaks = {"examdraw": peak, "floor": 2 * MiB, "static floor": 1 * MiB}
    return n, (samples, peaks)


class MemoryTarget(unittest.TestCase):
    def test_target_on_fixed_numbers(self):
        self.assertEqual(compare.peak_memory_target(0), 8 * MiB)
        self.assertEqual(compare.peak_memory_target(30), 8 * MiB + 120 + 3.75)
        self.assertEqual(compare.peak_memory_target(10_000), 8_429_858)
        self.assertEqual(compare.peak_memory_target(100_000), 8_801_108)
        self.assertEqual(compare.peak_memory_target(1_000_000), 12_513_608)
        self.assertEqual(compare.peak_memory_target(100_000_000), 420_888_608)

    def test_a_peak_above_the_target_is_a_miss(self):
        n = 1_000_000
        target = 12_513_608
        for peak in (target + 1, 13 * MiB, 100 * MiB, 8 * 2**30):
            with self.subTest(peak=peak):
                self.assertEqual(compare.memory_misses([result(n, peak)]), [(n, peak)])

    def test_a_peak_at_or_below_the_target_is_met(self):
        n = 1_000_000
        for peak in (12_513_608, 12_513_607, 9 * MiB, 0):
            with self.subTest(peak=peak):
                self.assertEqual(compare.memory_misses([result(n, peak)]), [])

    def test_each_size_is_decided_on_its_own_target(self):
        # 9 MiB: above the target for 30 students, below it for a million.
        results = [result(30, 9 * MiB), result(10_000, 8 * MiB), result(1_000_000, 9 * MiB),
                   result(100_000, None)]
        self.assertEqual(compare.memory_misses(results), [(30, 9 * MiB)])

    def test_the_table_says_missed_and_met(self):
        table = compare.report([result(10_000, 8_429_859), result(100_000, 8_801_108)])
        first_table = table.split("\n\n")[0]  # the one with the memory columns
        rows = {line.split("|")[1].strip(): line for line in first_table.splitlines()
                if line.startswith("| 1")}
        self.assertTrue(rows["10000"].rstrip().endswith("MISSED |"), rows["10000"])
        self.assertTrue(rows["100000"].rstrip().endswith("met |"), rows["100000"])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    compare = load(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
