"""The soak run's short form: about 300 messages and 100 faults of every kind
on sync checks, syncs and sends, two of them the service ending the session,
and halfway the end of the program while a backlog comes and a new start;
nothing lost, nothing twice, nothing out of order. (scripts/soak runs the
long form and prints every figure.)"""
import unittest

from soak import report, soak


class SoakShortForm(unittest.TestCase):
    def test_nothing_lost_twice_or_out_of_order_under_a_hundred_faults(self):
        figures = soak(messages=300, faults=100, seed=9)
        print()
        report(figures, say=lambda line: print("  " + line, flush=True))
        self.assertGreaterEqual(figures["queued"], 300)
        self.assertGreaterEqual(sum(figures["injected"].values()), 100)
        for kind in ("drop", "500", "empty", "garbage", "cut", "stall", "refuse", "logout"):
            self.assertGreater(figures["injected"][kind], 0, kind)
        self.assertGreater(figures["logouts"], 0, "logged in again after the service ended the session")
        self.assertEqual((figures["lost"], figures["twice"], figures["out_of_order"]), (0, 0, 0))
        # Only what an ended session never handed over may be missing.
        self.assertEqual(figures["once"] + figures["unreachable"], figures["queued"])
        # The end halfway: the backlog on its way when the user said Yes is stored once.
        self.assertEqual(figures["backlog"]["queued"], 40)
        self.assertEqual(figures["backlog"]["once"], figures["backlog"]["queued"])


if __name__ == "__main__":
    unittest.main()
