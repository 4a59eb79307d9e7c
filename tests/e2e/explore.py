#!/usr/bin/env python3
"""The explorer against a fresh reference server: joins a new account, then lets the runner's
explorer (`novaren-client --explore`) take random actions a player could take, checking after
each. One run per seed, side by side, each with its own loopback address, server and folder.

    explore.py --server-exe PATH --client-exe PATH --source DIR [--seconds S | --actions N]
               [--seeds 1,2] [--address-base 127.0.1.]

A finding (the explorer's own, or a crash or sanitizer report of the runner, which the explorer
cannot print itself) shows the seed, the action number and the last 20 actions; the run's folder
is kept. `--repeat` runs each seed twice and checks that both runs took the same actions.
Exit status 0 when no run found anything.

The checks themselves are tested by changing the server's side behind the client's back once the
explorer is under way (`--tamper gold`: the account's gold in the database; `--tamper ban`: the
account banned, so the server refuses its requests) with `--expect-finding TEXT`: then every run
must end in a finding that says TEXT.
"""

import argparse
import json
import os
import sqlite3
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import Server  # noqa: E402

JOIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "explore-join.script")


class Run:
    def __init__(self, args, seed, address, tag=""):
        self.args = args
        self.seed = seed
        self.address = address
        self.folder = tempfile.mkdtemp(prefix="novaren-explore-%d%s-" % (seed, tag))
        self.status = None
        self.report = ""
        self.actions = []      # the script lines the explorer took, in order
        self.finding = None

    def run(self):
        server = Server(self.args.server_exe, self.folder, self.address)
        server.start()
        try:
            self._client(server)
        finally:
            server.stop()
        self._judge(server)

    def _client(self, server):
        ident = "x%07d" % (self.seed % 10000000)
        command = [self.args.client_exe, "--server", self.address, "--key-table", server.keys,
                   "--data-dir", os.path.join(self.folder, "client"),
                   "--assets", os.path.join(self.args.source, "assets"),
                   "--script", JOIN, "--var", "ID=" + ident, "--var", "PW=pw%05d" % (self.seed % 100000),
                   "--var", "NAME=e%04d" % (self.seed % 10000), "--events", "json", "--net-wait", "5",
                   "--battle-seed", str(self.seed), "--quiet", "sound",
                   "--explore", str(self.args.actions), "--seed", str(self.seed),
                   "--server-db", server.db, "--server-log", server.log_path]
        events = open(os.path.join(self.folder, "events.jsonl"), "w", encoding="utf-8")
        err = open(os.path.join(self.folder, "stderr.txt"), "w", encoding="utf-8")
        proc = subprocess.Popen(command, stdout=events, stderr=err)
        if self.args.tamper:
            threading.Thread(target=self._tamper, args=(server, proc), daemon=True).start()
        stopped = False
        if self.args.seconds:
            try:
                proc.wait(timeout=self.args.seconds)
            except subprocess.TimeoutExpired:
                # Time is up: the runner stops at its next frame (status 130).
                stopped = True
                proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=120 if self.args.seconds else None)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        events.close()
        err.close()
        self.status = 0 if stopped and proc.returncode == 130 else proc.returncode

    def _tamper(self, server, proc):
        """Once the explorer has taken its 20th action, changes the account on the server's side."""
        path = os.path.join(self.folder, "events.jsonl")
        while proc.poll() is None:
            with open(path, encoding="utf-8", errors="replace") as f:
                if '"explore 20: ' in f.read():
                    break
            time.sleep(0.01)
        # Held still meanwhile, so the change comes while the explorer is where it was.
        proc.send_signal(signal.SIGSTOP)
        try:
            self._change(server)
        finally:
            proc.send_signal(signal.SIGCONT)

    def _change(self, server):
        if self.args.tamper == "gold":
            db = sqlite3.connect(server.db, timeout=10)
            with db:
                db.execute("UPDATE accounts SET gold = gold + 12345")
            db.close()
        else:
            server.operator("--ban", "x%07d" % (self.seed % 10000000))

    def _judge(self, server):
        with open(os.path.join(self.folder, "stderr.txt"), encoding="utf-8", errors="replace") as f:
            self.report = f.read()
        numbered = []
        with open(os.path.join(self.folder, "events.jsonl"), encoding="utf-8", errors="replace") as f:
            for line in f:
                try:
                    event = json.loads(line)
                except ValueError:
                    continue   # a line cut by a crash
                text = event.get("text", "")
                if event.get("event") == "note" and text.startswith("explore "):
                    number, _, action = text[len("explore "):].partition(": ")
                    if number.isdigit():
                        numbered.append((int(number), action))
        self.actions = [a for _, a in numbered]
        if self.status == 0:
            return
        if "explore: FINDING" in self.report:
            self.finding = self.report[self.report.index("explore: FINDING"):]
            return
        # The runner died before it could tell: a crash, a sanitizer report, a failed start.
        last = numbered[-20:]
        lines = ["explore: FINDING at action %s of seed %d: the runner ended with status %d" %
                 (numbered[-1][0] if numbered else "0 (before the first action)", self.seed, self.status)]
        lines += [l for l in self.report.splitlines() if "ERROR: " in l or "runtime error" in l
                  or "SUMMARY" in l or "novaren-client:" in l][:10]
        lines.append("explore: the last %d actions (a script that plays them again):" % len(last))
        lines += ["  %s   # action %d" % (a, n) for n, a in last]
        self.finding = "\n".join(lines) + "\n"

    def summary(self):
        return "seed %d: %d actions, %s" % (self.seed, len(self.actions),
                                            "FINDING" if self.finding else "no finding")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server-exe", required=True)
    p.add_argument("--client-exe", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--seeds", default="1")
    p.add_argument("--seconds", type=float, default=0, help="stop each run after this long (real time)")
    p.add_argument("--actions", type=int, default=1000000000)
    p.add_argument("--address-base", default="127.0.1.")
    p.add_argument("--repeat", action="store_true", help="run each seed twice; both must take the same actions")
    p.add_argument("--keep", action="store_true", help="keep the run folders")
    p.add_argument("--tamper", choices=["gold", "ban"], help="change the account behind the client's back")
    p.add_argument("--expect-finding", help="every run must end in a finding that says this")
    args = p.parse_args()

    seeds = [int(s) for s in args.seeds.split(",") if s.strip()]
    runs = []
    for i, seed in enumerate(seeds):
        runs.append(Run(args, seed, args.address_base + str(10 + 2 * i)))
        if args.repeat:
            runs.append(Run(args, seed, args.address_base + str(11 + 2 * i), "b"))
    errors = []

    def go(r):
        try:
            r.run()
        except Exception as e:  # a server that did not start
            errors.append("seed %d: %s" % (r.seed, e))

    threads = [threading.Thread(target=go, args=(r,)) for r in runs]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    failed = bool(errors)
    for e in errors:
        print("explore:", e)
    for r in runs:
        print("explore:", r.summary(), "(folder %s)" % r.folder)
        if r.finding:
            sys.stdout.write(r.finding)
        if args.expect_finding:
            if not r.finding or args.expect_finding not in r.finding:
                failed = True
                print("explore: seed %d should have found: %s" % (r.seed, args.expect_finding))
        elif r.finding:
            failed = True
    if args.repeat:
        for a, b in zip(runs[0::2], runs[1::2]):
            if a.actions != b.actions:
                failed = True
                at = next((i for i, (x, y) in enumerate(zip(a.actions, b.actions)) if x != y),
                          min(len(a.actions), len(b.actions)))
                print("explore: seed %d took other actions the second time, from action %d:" % (a.seed, at + 1))
                print("  first:  %s" % (a.actions[at] if at < len(a.actions) else "(none)"))
                print("  second: %s" % (b.actions[at] if at < len(b.actions) else "(none)"))
            elif not a.actions:
                failed = True
                print("explore: seed %d took no actions" % a.seed)
    for r in runs:
        if not failed and not args.keep:
            shutil.rmtree(r.folder, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
