#!/usr/bin/env python3
"""End-to-end tests: the reference server and the desktop runner over real TCP on loopback.

Each test has a loopback address of its own (so tests run side by side), its own temporary
folder with a fresh scramble table, database and client data folder, and drives the runner
through its standard input: a batch of script lines, then a `dump` that marks the batch's end.
The runner answers with JSON events on its standard output.

    e2e.py TEST --server-exe PATH --client-exe PATH --source DIR --address 127.0.0.2

On failure the test's folder is kept and its path printed, with the runner's complaint and the
last events.
"""

import argparse
import json
import os
import queue
import random
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time

PORT = 60015
BATCH_TIMEOUT = 90.0


class TestFailure(Exception):
    pass


# ---- Server -------------------------------------------------------------------------------------

class Server:
    def __init__(self, exe, folder, address, port=PORT):
        self.exe = exe
        self.folder = folder
        self.address = address
        self.port = port
        self.procs = []
        self.keys = os.path.join(folder, "keytable.bin")
        self.db = os.path.join(folder, "server.db")
        self.config = os.path.join(folder, "server.toml")
        self.log_path = os.path.join(folder, "server.log")
        self.proc = None
        with open(self.config, "w", encoding="utf-8") as f:
            # Virtual time plays a battle in a fraction of a real second; the server must not
            # take that for a forged report. Cheaper password hashing keeps parallel tests quick.
            # Every reward box holds a card, so a battle's chain always takes the same path.
            f.write("[battle]\nmin_seconds = 0\n\n[battle.win]\nbox_permille = 1000\n\n"
                    "[battle.loss]\nbox_permille = 1000\n\n[security]\npwhash_memlimit_kib = 8192\n")
        subprocess.run([exe, "--new-key-table", self.keys], check=True, stdout=subprocess.DEVNULL)

    def start(self):
        # A restart appends to the same log; only what this start writes counts.
        seen = len(self.log())
        # The server writes its log itself; what it prints before that goes to the same file.
        log = os.open(self.log_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
        self.proc = subprocess.Popen(
            [self.exe, "--config", self.config, "--db", self.db, "--key-table", self.keys,
             "--listen", self.address, "--port", str(self.port), "--seed", "7", "--log-file", self.log_path],
            stdout=log, stderr=subprocess.STDOUT)
        self.procs.append(self.proc)
        os.close(log)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise TestFailure("the server stopped at start:\n" + self.log())
            if "listening on %s:%d" % (self.address, self.port) in self.log()[seen:]:
                return
            time.sleep(0.05)
        raise TestFailure("the server did not start listening:\n" + self.log())

    def stop(self):
        # Every process this server started, in case a kill and a restart crossed.
        for proc in self.procs:
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.proc = None

    def kill(self):
        """Ends the server at once, as a crash or a power cut would."""
        proc = self.proc
        if proc and proc.poll() is None:
            proc.kill()
            proc.wait()

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def operator(self, *args):
        out = subprocess.run([self.exe, "--config", self.config, "--db", self.db] + list(args),
                             check=True, capture_output=True, text=True)
        return out.stdout


# ---- Relay --------------------------------------------------------------------------------------

def split_packets(buf):
    """Whole packets at the start of `buf` as (command, header, body), and the rest."""
    out = []
    while len(buf) >= 16:
        length, command = struct.unpack_from("<iH", buf, 4)
        if length < 0 or len(buf) < 16 + length:
            break
        out.append((command, buf[:16], buf[16:16 + length]))
        buf = buf[16 + length:]
    return out, buf


class Relay:
    """Sits between the runner and the server on the test's address: forwards each packet as a
    whole, records every connection's packets both ways, and can cut a connection at a chosen
    request (`cut_at`): before passing it on, once the server answered it but with the answer
    held back, or once its answer has been passed back. Once that answer has come, nothing the
    runner sends on the connection reaches the server: the cut is meant to come right after it.

    It listens on `port` of the address and connects to the server on `upstream`."""

    def __init__(self, address, port=PORT, upstream=PORT + 1):
        import socket
        self.address = address
        self.upstream = upstream
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((address, port))
        self.sock.listen(8)
        self.lock = threading.Lock()
        self.connections = []     # per connection: {"up": [(command, header, body)], "down": [...]}
        self.seen = {}            # command -> requests of it passed on so far
        self.rule = None          # (command, occurrence, when, action)
        self.fired = threading.Event()
        self.on_cut = None        # called with the rule when it fires, before the cut
        self._stop = False
        threading.Thread(target=self._accept, daemon=True).start()

    def cut_at(self, command, occurrence=1, when="before", action=None):
        """Cut the connection at the `occurrence`-th request `command` from now on; `when` is
        "before" (the request never reaches the server), "lost" (the server's answer never
        reaches the runner) or "after" (the answer reaches the runner first). `action`, if
        given, runs at that moment (e.g. killing the server)."""
        with self.lock:
            self.seen = {}
            self.rule = (command, occurrence, when, action)
            self.fired.clear()

    def close(self):
        self._stop = True
        self.sock.close()

    def _accept(self):
        import socket
        while not self._stop:
            try:
                client, _ = self.sock.accept()
            except OSError:
                return
            try:
                upstream = socket.create_connection((self.address, self.upstream), timeout=5)
                upstream.settimeout(None)
            except OSError:
                client.close()
                continue
            record = {"up": [], "down": []}
            with self.lock:
                self.connections.append(record)
            state = {"waiting": None, "closed": False, "hold": False}
            threading.Thread(target=self._pump_up, args=(client, upstream, record, state), daemon=True).start()
            threading.Thread(target=self._pump_down, args=(upstream, client, record, state), daemon=True).start()

    @staticmethod
    def _shut(state, *socks):
        import socket
        state["closed"] = True
        for s in socks:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()

    def _fire(self, rule):
        self.fired.set()
        if rule[3]:
            rule[3]()

    @staticmethod
    def _arrivals(sock, state):
        """The whole packets of each read from `sock`, batch by batch, until the socket ends or
        the connection is shut."""
        buf = b""
        while not state["closed"]:
            try:
                data = sock.recv(65536)
            except OSError:
                data = b""
            if not data:
                return
            buf += data
            packets, buf = split_packets(buf)
            yield packets

    def _pump_up(self, client, upstream, record, state):
        for packets in self._arrivals(client, state):
            for command, header, body in packets:
                with self.lock:
                    rule = self.rule
                    cut = None
                    if rule and not self.fired.is_set():
                        self.seen[command] = self.seen.get(command, 0) + 1
                        if rule[0] == command and self.seen[command] == rule[1]:
                            cut = rule[2]
                            self.rule = None
                if cut == "before":
                    self._fire(rule)
                    self._shut(state, client, upstream)
                    return
                if cut in ("lost", "after"):
                    state["waiting"] = (command, rule, cut)
                if state["hold"]:
                    # The runner's reply to an answer that is to be the connection's last: the
                    # server is cut off (or killed) right after that answer, so this must not
                    # reach it, however late the cut comes on a loaded machine.
                    continue
                record["up"].append((command, header, body))
                try:
                    upstream.sendall(header + body)
                except OSError:
                    break
        self._shut(state, client, upstream)

    def _pump_down(self, upstream, client, record, state):
        for packets in self._arrivals(upstream, state):
            for command, header, body in packets:
                record["down"].append((command, header, body))
                waiting = state["waiting"]
                answer = waiting is not None and waiting[0] == command
                if answer:
                    # Before the answer goes out: whatever the runner sends in reply is held back.
                    state["hold"] = True
                if not (answer and waiting[2] == "lost"):
                    try:
                        client.sendall(header + body)
                    except OSError:
                        break
                if answer:
                    self._fire(waiting[1])
                    self._shut(state, client, upstream)
                    return
        self._shut(state, client, upstream)


# ---- Runner -------------------------------------------------------------------------------------

class Client:
    def __init__(self, exe, folder, address, keys, source, extra=()):
        self.args = [exe, "--server", address, "--key-table", keys, "--data-dir", folder,
                     "--assets", os.path.join(source, "assets"), "--script", "-", "--events", "json",
                     "--until-limit", "20"] + list(extra)
        self.folder = folder
        self.proc = None
        self.events = []          # every event of this run
        self.stderr = []
        self._lines = queue.Queue()

    def start(self):
        self.proc = subprocess.Popen(self.args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, encoding="utf-8", bufsize=1)
        threading.Thread(target=self._read_out, daemon=True).start()
        self._err_thread = threading.Thread(target=self._read_err, daemon=True)
        self._err_thread.start()

    def _read_out(self):
        for line in self.proc.stdout:
            self._lines.put(line)
        self._lines.put(None)

    def _read_err(self):
        for line in self.proc.stderr:
            self.stderr.append(line)

    def run(self, lines):
        """Runs script lines; returns the events they caused (the closing dump excluded)."""
        for line in lines:
            if line.strip() == "dump":
                raise ValueError("the driver's own dump marks a batch's end")
        try:
            self.proc.stdin.write("".join(l + "\n" for l in lines) + "dump\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            pass
        batch = []
        deadline = time.monotonic() + BATCH_TIMEOUT
        while True:
            try:
                line = self._lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                raise TestFailure("the runner did not finish the batch in time\n" + self.context())
            if line is None:
                self.proc.wait()
                self._err_thread.join(timeout=5)
                raise TestFailure("the runner stopped with status %d\n%s" % (self.proc.returncode, self.context()))
            event = json.loads(line)
            if event.get("event") == "dump":
                self.screen = event.get("screen")
                self.batch_end = event.get("t", 0.0)   # game time when the batch's last line was done
                # The command event of our own dump came just before.
                if batch and batch[-1].get("event") == "command" and batch[-1].get("line") == "dump":
                    batch.pop()
                self.events.extend(batch)
                return batch
            batch.append(event)
            if time.monotonic() > deadline:
                raise TestFailure("the runner did not finish the batch in time\n" + self.context())

    def finish(self):
        """Ends the script (end of input) and checks the runner ended well."""
        self.proc.stdin.close()
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise TestFailure("the runner did not end after its script\n" + self.context())
        # Drain what is left.
        while True:
            try:
                line = self._lines.get(timeout=5)
            except queue.Empty:
                break
            if line is None:
                break
            self.events.append(json.loads(line))
        if self.proc.returncode != 0:
            self._err_thread.join(timeout=5)
            raise TestFailure("the runner ended with status %d\n%s" % (self.proc.returncode, self.context()))

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def context(self):
        tail = [json.dumps(e, ensure_ascii=False) for e in self.events[-25:] if e.get("event") != "dump"]
        return ("---- runner's standard error ----\n" + "".join(self.stderr[:200]) +
                "---- last events ----\n" + "\n".join(tail))



# ---- Notice pictures ----------------------------------------------------------------------------

def write_png(path, width, height, pixel):
    """An 8-bit RGB PNG of `pixel(x, y)` -> (r, g, b), stored without compression so that even a
    plain picture is well above the size the client takes for an error page."""
    import zlib
    raw = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 0)) + chunk(b"IEND", b""))


class NoticeHost:
    """A small HTTP server on the test's loopback address for the notice board's pictures: the
    files of `folder` by name, everything else a 404, and `pages` (path -> bytes) answered as
    HTML. Every request's path is recorded."""

    def __init__(self, address, folder, pages=None):
        import http.server
        host = self
        self.requests = []
        self.lock = threading.Lock()

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                with host.lock:
                    host.requests.append(self.path)
                name = self.path.lstrip("/")
                path = os.path.join(folder, name)
                if self.path in (pages or {}):
                    self.reply(200, "text/html", pages[self.path])
                elif "/" not in name and os.path.isfile(path):
                    with open(path, "rb") as f:
                        self.reply(200, "image/png", f.read())
                else:
                    self.reply(404, "text/plain", b"not found\n")

            def reply(self, status, kind, body):
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer((address, 0), Handler)
        self.base = "http://%s:%d" % (address, self.httpd.server_address[1])
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def seen(self):
        with self.lock:
            return list(self.requests)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()

# ---- Checks -------------------------------------------------------------------------------------

def of_kind(events, kind):
    return [e for e in events if e.get("event") == kind]


def requests(events):
    return [e["command"] for e in of_kind(events, "request")]


def toasts(events):
    return [e["text"] for e in of_kind(events, "toast")]


def expect_in_order(actual, expected, what):
    """`expected` must appear in `actual` in this order (other items may come between)."""
    i = 0
    for item in actual:
        if i < len(expected) and item == expected[i]:
            i += 1
    if i != len(expected):
        raise TestFailure("%s: expected %s in this order, got %s" % (what, expected, actual))


def expect(condition, message):
    if not condition:
        raise TestFailure(message)


def fresh_names(rng):
    account = "e%07d" % rng.randrange(10 ** 7)
    password = "zq%06d" % rng.randrange(10 ** 6)
    # Three Hangul syllables: a captain name the join rules accept, unlikely to be taken.
    captain = "".join(chr(0xAC00 + rng.randrange(11172)) for _ in range(3))
    return account, password, captain


# ---- Sessions -----------------------------------------------------------------------------------

STORY_TO_TITLE = [
    "until image image/tarnex.png 1",
    "until image image/story/skip_off.png 10",
    "tap image/story/skip_off.png",
    "until image image/log_in/btn_join_off.png 5",
    "wait 0.5",
]


# From the title to the join form, the terms agreed.
JOIN_FORM = STORY_TO_TITLE + [
    "tap image/log_in/btn_join_off.png",
    "until image image/log_in/notice_join_text_2.png 3",
    "wait 0.5",
    "tap image/log_in/notice_join_text_2.png",
    "tap image/common/btn_confirm_off.png",
    "until image image/log_in/btn_complete_off.png 3",
    "wait 0.5",
]


def join_lines(account, password, captain):
    return JOIN_FORM + [
        "type idBox " + account,
        "type passwordBox " + password,
        "type nameBox " + password,
        "tap image/log_in/btn_complete_off.png",
        "until toast 가입완료",
        "until image image/log_in/nickname.png",
        "wait 0.5",
        "type idBox " + captain,
        "tap image/common/btn_confirm_off.png",
        "until toast 함선 생성 완료",
        "until image image/common/btn_ok_off.png",
        "tap image/common/btn_ok_off.png",
    ] + MAIN_SCREEN


# The main screen with the league screen open, and the lobby's refresh chain answered.
MAIN_SCREEN = [
    "until image image/ranking_battle_main/btn_option_off.png",
    "until image image/league/btn_start_off.png",
    "wait 1",
]

LOADING_CHAIN = [1, 11, 31, 3, 53, 48, 80, 49]


GUIDE_KEYS = ["league", "ship", "crew", "repair", "training", "rank", "shop", "option"]


def guides_seen(ctx, name):
    """A client folder whose player has seen every first-visit guide (the settings store the
    client keeps in its data folder), for tests that go straight past the league screen."""
    import sqlite3
    folder = os.path.join(ctx.folder, name)
    os.makedirs(folder, exist_ok=True)
    db = sqlite3.connect(os.path.join(folder, "settings.db"))
    with db:
        db.execute("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID")
        db.executemany("INSERT OR REPLACE INTO settings (key, value) VALUES (?, 1)", [(k,) for k in GUIDE_KEYS])
    db.close()


def new_client(ctx, name="client", extra=()):
    c = Client(ctx.args.client_exe, os.path.join(ctx.folder, name), ctx.args.address, ctx.server.keys,
               ctx.args.source, extra)
    ctx.clients.append(c)
    c.start()
    return c


def test_new_account(ctx):
    account, password, captain = fresh_names(ctx.rng)
    client = new_client(ctx)
    events = client.run(join_lines(account, password, captain))
    # The back key's exit dialog: yes ends the application, and the runner with it.
    ending = client.run([
        "back",
        "until image image/common/btn_yes_off.png 2",
        "tap image/common/btn_yes_off.png",
        "wait 0.5",
    ])
    client.finish()
    expect(of_kind(ending, "end"), "the application did not end: %s" % ending)

    expect_in_order(requests(events), [1, 28, 1, 27, 2, 10, 30, 80, 49], "the join chain")
    expect_in_order(toasts(events), ["가입완료", "노바렌에 오신것을 환영합니다.", "함선 생성 완료"], "the join toasts")
    expect(of_kind(events, "connect") and of_kind(events, "connect")[0]["ok"], "the first connect failed")
    listing = ctx.server.operator("--list-accounts")
    expect(account in listing and captain in listing, "the server does not list the new account:\n" + listing)
    expect_no_secret(client.folder, password)
    # Password hashes and what the player did are for the owner alone, whatever the umask.
    for path in (ctx.server.db, ctx.server.db + "-wal", ctx.server.log_path,
                 os.path.join(client.folder, "logs", "client.log")):
        mode = stat.S_IMODE(os.stat(path).st_mode)
        expect(mode == 0o600, "%s has mode %o, not 600" % (path, mode))


def expect_no_secret(folder, secret):
    needle = secret.encode("utf-8")
    utf16 = secret.encode("utf-16-le")
    for root, _dirs, files in os.walk(folder):
        for name in files:
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            expect(needle not in data and utf16 not in data,
                   "the password is in the clear in " + os.path.join(root, name))


def login_form_lines():
    # A second start: the story was seen, so the title follows the logo.
    return [
        "until image image/tarnex.png 1",
        "until image image/log_in/btn_login_off.png 10",
        "wait 0.5",
    ]


def test_existing_account(ctx):
    account, password, captain = fresh_names(ctx.rng)
    first = new_client(ctx)
    first.run(join_lines(account, password, captain))
    first.finish()

    # Runner restarted: a wrong password first, then the right one with the save box ticked.
    second = new_client(ctx)
    events = second.run(login_form_lines() + [
        "expect image image/log_in/btn_join_off.png",
        "type idBox " + account,
        "type passwordBox wrong" + password[-3:],
        "tap image/log_in/btn_login_off.png",
        "until toast ID/PW 불일치",
        "wait 0.5",
        "type idBox " + account,
        "type passwordBox " + password,
        "tap image/log_in/box.png",
        "expect image image/log_in/icon_check.png",
        "tap image/log_in/btn_login_off.png",
        "until toast 환영합니다.",
    ] + MAIN_SCREEN)
    second.finish()
    logins = [e for e in of_kind(events, "request") if e["command"] == 1]
    expect(len(logins) == 2, "expected two logins, got %d" % len(logins))
    expect_in_order(requests(events), [1] + LOADING_CHAIN, "the loading chain after a wrong password")

    # Restarted again: the saved id and the protected password fill the form.
    third = new_client(ctx)
    events = third.run(login_form_lines() + [
        "expect text " + account,
        "expect text " + "*" * len(password),
        "expect image image/log_in/icon_check.png",
        "tap image/log_in/btn_login_off.png",
        "until toast 환영합니다.",
    ] + MAIN_SCREEN)
    third.finish()
    expect_in_order(requests(events), LOADING_CHAIN, "the loading chain of the saved login")
    expect("ID/PW 불일치" not in toasts(events), "the saved password was refused")
    expect_no_secret(third.folder, password)


def test_server_restart(ctx):
    account, password, captain = fresh_names(ctx.rng)
    client = new_client(ctx)
    client.run(join_lines(account, password, captain))

    ctx.server.stop()
    # The ranking button sends a request over the dead connection (or finds it closed already).
    events = client.run([
        "tap image/ranking_battle_main/btn_ranking_off.png",
        "until text 네트워크 에러 10",
    ])
    expect(of_kind(events, "disconnect"), "no disconnect was reported")
    popups = of_kind(events, "popup")
    expect(popups and popups[-1]["title"] == "네트워크 에러", "no network-error popup: %s" % popups)

    ctx.server.start()
    events = client.run([
        "tap image/common/btn_confirm_off.png",
        "until toast 환영합니다.",
    ] + MAIN_SCREEN)
    client.finish()
    connects = of_kind(events, "connect")
    expect(connects and connects[0]["ok"], "the retry did not connect: %s" % connects)
    logins = [e for e in of_kind(events, "request") if e["command"] == 1]
    expect(logins and logins[0]["flag"] == 1, "the login after the reconnection does not carry flag 1: %s" % logins)
    expect_in_order(requests(events), LOADING_CHAIN, "the loading chain after the reconnection")


BATTLE_LINES = [
    "tap image/league/btn_start_off.png",
    "until image image/game/text_battlestart.png",
    "wait 1",
    "tap @400,240",
    "until image image/game/text_topresult.png 60",
    "wait 0.5",
    "tap image/log_in/btn_confirm_off.png",
    # The first battle of a new captain always brings the second level.
    "until image image/game/levelup/lvup.png",
    "wait 0.5",
    "tap image/common/btn_confirm_off.png",
    "until image image/game/box_selectcircle.png",
    "wait 0.5",
    "tap image/game/box_selectcircle.png",
    "until image image/common/btn_confirm_off.png 5",
    "wait 0.5",
    "tap image/common/btn_confirm_off.png",
    "until image image/game/text_card.png 5",
    "wait 0.5",
    "tap image/common/btn_confirm_off.png",
    "until image image/league/btn_start_off.png 5",
    "wait 1",
]


def account_row(server, account):
    for line in server.operator("--list-accounts").splitlines():
        cols = line.split()
        if len(cols) > 9 and cols[1] == account:
            return {"level": int(cols[3]), "gold": int(cols[6]), "cards": int(cols[8]), "ships": int(cols[9])}
    raise TestFailure("the server does not list " + account)


def test_battle(ctx):
    account, password, captain = fresh_names(ctx.rng)
    seed = 20240601
    client = new_client(ctx, extra=("--battle-seed", str(seed)))
    client.run(join_lines(account, password, captain))
    before = account_row(ctx.server, account)
    events = client.run(BATTLE_LINES)
    client.finish()

    expect_in_order(requests(events), [13, 14, 15, 17, 18, 19, 80, 49], "the battle chain")
    scenes = [(e["change"], e["scene"]) for e in of_kind(events, "scene")]
    expect(scenes == [("push", "GameMain"), ("pop", "MainMenu")], "scene changes: %s" % scenes)
    music = [e["request"] for e in of_kind(events, "sound") if e["request"].startswith("music play")]
    expect(music and music[-1].startswith("music play sound/bgm_main.mp3"), "the lobby music is not back: %s" % music)

    after = account_row(ctx.server, account)
    expect(after["level"] == before["level"] + 1, "level %d -> %d" % (before["level"], after["level"]))
    expect(after["cards"] == before["cards"] + 1, "the won card is not in the collection: %s" % after)

    with open(os.path.join(client.folder, "logs", "client.log"), encoding="utf-8", errors="replace") as f:
        log = f.read()
    expect("battle seed %d" % seed in log, "the battle did not use the seed given with --battle-seed")


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG, as the runner writes them."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise TestFailure("%s is not a PNG" % path)
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise TestFailure("%s: unexpected PNG format %s" % (path, header))
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b, c = prev[i], prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


SESSION_MOMENTS = ["01-title", "02-join-form", "03-naming-form", "04-overview", "06-battle",
                   "07-result", "08-reward-box", "09-lobby", "10-crew", "11-ranking", "12-repair", "13-shop-draw",
                   "16-option"]
# The second session's (play-return.script).
KEY_MOMENTS = SESSION_MOMENTS + ["17-notice", "14-enchant-result", "15-battleship"]


def png_size(path):
    import struct
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise TestFailure("%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


def test_play_script(ctx):
    """The main job's script, as scripts/play runs it, with its pictures."""
    account, password, captain = fresh_names(ctx.rng)
    folder = os.path.join(ctx.folder, "play")
    shots = os.path.join(ctx.folder, "shots")
    auto = os.path.join(shots, "auto")
    sheet = os.path.join(shots, "session.png")
    args = [ctx.args.client_exe, "--server", ctx.args.address, "--key-table", ctx.server.keys,
            "--data-dir", folder, "--assets", os.path.join(ctx.args.source, "assets"),
            "--script", os.path.join(ctx.args.source, "scripts", "play.script"), "--events", "json",
            "--var", "ID=" + account, "--var", "PW=" + password, "--var", "NAME=" + captain,
            "--var", "SHOTS=" + shots, "--shots", auto, "--contact-sheet", sheet]
    try:
        run = subprocess.run(args, capture_output=True, text=True, encoding="utf-8", timeout=240)
    except subprocess.TimeoutExpired:
        raise TestFailure("the play script did not end in time")
    events = [json.loads(l) for l in run.stdout.splitlines() if l.strip()]
    if run.returncode != 0:
        tail = "\n".join(json.dumps(e, ensure_ascii=False) for e in events[-25:] if e.get("event") != "dump")
        raise TestFailure("the play script failed (status %d)\n%s\n---- last events ----\n%s"
                          % (run.returncode, run.stderr[-6000:], tail))
    expect_in_order(requests(events), [1, 28, 1, 27, 2, 10, 30, 80, 49], "the session's join chain")
    # After the battle: a crew change, the sale of the won card, the ranking and the repair.
    expect_in_order(requests(events), [19, 80, 25, 26, 32, 37, 33, 50, 40], "the session's lobby screens")
    expect_in_order(toasts(events), ["선원 교체 완료", "선원 교체 완료!", "판매가 완료 되었습니다.", "즉시 수리 완료",
                                     "즉시 수리 완료!"],
                    "the lobby screens' toasts, each first-visit guide's before the screen's own")
    row = account_row(ctx.server, account)
    expect(row["cards"] == 16, "the won card sold, one drawn in the shop: %s" % row)
    expect_no_secret(folder, password)

    # The next day, as scripts/play goes on: a card and a ship as gifts, the card enchants a
    # crew member, the ship is put in use.
    # And a notice at the login, its picture from the session's picture host.
    ctx.server.operator("--add-gift", account, "3", "1")
    ctx.server.operator("--add-gift", account, "4", "2")
    host = subprocess.Popen([sys.executable, os.path.join(ctx.args.source, "scripts", "notice-host"),
                             "--address", ctx.args.address], stdout=subprocess.PIPE, text=True)
    try:
        picture = host.stdout.readline().strip().removeprefix("notice picture: ")
        expect(picture.startswith("http://%s:" % ctx.args.address), "the picture host said %r" % picture)
        ctx.server.operator("--set-notice", "on")
        ctx.server.operator("--notice-entry", "1", "https://novaren.example/events/winter", picture)
        args = [ctx.args.client_exe, "--server", ctx.args.address, "--key-table", ctx.server.keys,
                "--data-dir", folder, "--assets", os.path.join(ctx.args.source, "assets"),
                "--script", os.path.join(ctx.args.source, "scripts", "play-return.script"), "--events", "json",
                "--var", "ID=" + account, "--var", "PW=" + password, "--var", "SHOTS=" + shots]
        run = subprocess.run(args, capture_output=True, text=True, encoding="utf-8", timeout=240)
    finally:
        host.terminate()
        served = host.communicate(timeout=10)[0]
    events = [json.loads(l) for l in run.stdout.splitlines() if l.strip()]
    if run.returncode != 0:
        tail = "\n".join(json.dumps(e, ensure_ascii=False) for e in events[-25:] if e.get("event") != "dump")
        raise TestFailure("the return script failed (status %d)\n%s\n---- last events ----\n%s"
                          % (run.returncode, run.stderr[-6000:], tail))
    expect_in_order(requests(events), [1, 11, 31, 3, 53, 55, 53, 56, 53, 48, 34, 39, 21], "the return session")
    expect('"GET /notice-1.png HTTP/1.1" 200' in served, "the picture host was not asked for the picture:\n" + served)
    expect("함선 교체 완료!" in toasts(events), "the gifted ship was not put in use")
    row = account_row(ctx.server, account)
    expect(row["cards"] == 16 and row["ships"] == 2,
           "a gifted card in, a material card out, a gifted ship in: %s" % row)
    expect(password not in run.stdout, "the transcript shows the password")

    # Every key moment: a picture of the screen's size with a real picture on it (many colours,
    # no colour covering nearly all of it).
    for name in KEY_MOMENTS:
        path = os.path.join(shots, name + ".png")
        expect(os.path.isfile(path), "no picture %s" % path)
        width, height, rows = read_png(path)
        expect((width, height) == (800, 480), "%s is %dx%d" % (name, width, height))
        counts = {}
        for row in rows[::4]:
            for pixel in row[::4]:
                counts[pixel] = counts.get(pixel, 0) + 1
        most = max(counts.values())
        expect(len(counts) >= 8 and most < 0.9 * sum(counts.values()),
               "%s looks blank: %d colours, the commonest on %d of %d samples"
               % (name, len(counts), most, sum(counts.values())))
    # The automatic pictures: numbered, with the game time, one per screen change.
    autos = sorted(f for f in os.listdir(auto) if f.endswith(".png"))
    expect(len(autos) >= len(SESSION_MOMENTS), "only %d automatic pictures: %s" % (len(autos), autos))
    expect(all(f.startswith("%04d_t" % (i + 1)) for i, f in enumerate(autos)), "numbering: %s" % autos[:5])
    expect(any("GameMain" in f for f in autos) and any("MainMenu" in f for f in autos),
           "the automatic pictures miss a scene: %s" % autos)
    for f in autos:
        expect(png_size(os.path.join(auto, f)) == (800, 480), "%s has the wrong size" % f)
    # The contact sheet holds them all in a grid of three.
    sheet_width, sheet_height = png_size(sheet)
    rows = (len(SESSION_MOMENTS) + 2) // 3
    expect(sheet_width >= 3 * 800 and sheet_height >= rows * 480, "contact sheet %dx%d" % (sheet_width, sheet_height))


class SlowServer:
    """A stand-in game server that answers the first login late (as a wrong password) and never
    answers anything after it."""

    def __init__(self, address, delay):
        import socket
        self.delay = delay
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((address, PORT))
        self.sock.listen(4)
        self.requests = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        import struct
        conn, _ = self.sock.accept()
        with conn:
            buf = b""
            while True:
                data = conn.recv(4096)
                if not data:
                    return
                buf += data
                while len(buf) >= 16:
                    length, command = struct.unpack_from("<iH", buf, 4)
                    if len(buf) < 16 + length:
                        break
                    buf = buf[16 + length:]
                    self.requests.append(command)
                    if command == 1 and self.requests.count(1) == 1:
                        time.sleep(self.delay)
                        # Response 1 with nParam 0: "wrong id or password".
                        conn.sendall(struct.pack("<iiHBBi", 0, 0, 1, 11, 0, 0))

    def close(self):
        self.sock.close()


def test_slow_server(ctx):
    """Virtual time waits for a late answer, and still reaches the game's own timeout when none
    comes."""
    ctx.server.stop()   # this test speaks to a stand-in on the same address
    slow = SlowServer(ctx.args.address, delay=1.0)
    try:
        client = new_client(ctx, extra=("--net-wait", "4"))
        events = client.run(STORY_TO_TITLE + [
            "type idBox slowpoke",
            "type passwordBox secret",
            "tap image/log_in/btn_login_off.png",
            "until toast ID/PW 불일치 5",
        ])
        sent = [e for e in of_kind(events, "request") if e["command"] == 1]
        answered = of_kind(events, "response")
        expect(sent and answered, "no login or no answer: %s" % events)
        took = answered[0]["t"] - sent[0]["t"]
        expect(took < 0.5, "a one-second wait for the server cost %.2f s of game time" % took)

        events = client.run([
            "wait 0.5",
            "type idBox slowpoke",
            "type passwordBox secret",
            "tap image/log_in/btn_login_off.png",
            "until text 네트워크 연결이 원활하지 않습니다. 40",
        ])
        shown = client.batch_end
        client.finish()
        notes = [e["text"] for e in of_kind(events, "note")]
        expect(any("no answer from the server" in n for n in notes), "the runner did not say it stopped waiting: %s" % notes)
        sent = [e for e in of_kind(events, "request") if e["command"] == 1]
        expect(sent and shown - sent[-1]["t"] >= 29.9,
               "the waiting dialog gave up after %.1f s of game time" % (shown - sent[-1]["t"]))
    finally:
        slow.close()


def test_join_answer_lost(ctx):
    """The server made the account but its answer to the join never arrived: the retry from the
    network-error popup goes on with the player's own new account."""
    account, password, captain = fresh_names(ctx.rng)
    relay = Relay(ctx.args.address, port=PORT + 1, upstream=PORT)
    relay.cut_at(28, when="lost")
    try:
        client = new_client(ctx, extra=("--port", str(PORT + 1)))
        lines = join_lines(account, password, captain)
        done = lines.index("until toast 가입완료")
        events = client.run(lines[:done] + ["until text 네트워크 에러 10"])
        expect(relay.fired.is_set(), "the join's answer was not cut")
        expect(account in ctx.server.operator("--list-accounts"), "the server did not make the account")
        events = client.run(["tap image/common/btn_confirm_off.png"] + lines[done:])
        client.finish()
        expect("이미 사용중인 아이디 입니다." not in toasts(events), "the player's own account was called taken")
        expect_in_order(requests(events), [1, 28, 1, 27, 2, 10, 30], "the join chain after the retry")
        listing = ctx.server.operator("--list-accounts")
        expect(captain in listing, "the captain was not made:\n" + listing)
    finally:
        relay.close()


# Where a battle's settlement loses its connection, as the answer cut and the index of the first
# BATTLE_LINES line not run: 14 and 15 while the battle ends, 17 and 18 after the result's
# confirm, 19 after the box is chosen.
SETTLEMENT_CUTS = [(14, 4), (15, 4), (17, 7), (18, 7), (19, 13)]


def expect_back_on_the_main_screen(client, events, what):
    scenes = [(e["change"], e["scene"]) for e in of_kind(events, "scene")]
    expect(("pop", "MainMenu") in scenes, "%s: the battle scene stayed: %s" % (what, scenes))
    expect_in_order(requests(events), LOADING_CHAIN, "%s: the loading chain after the retry" % what)
    expect("환영합니다." in toasts(events), "%s: no login after the retry: %s" % (what, toasts(events)))


def test_battle_connection_lost(ctx):
    """The connection cut at each answer of the settlement, then the server stopped during it:
    the battle's error popup brings the player back to the main screen, and the reward box the
    server still held is not lost."""
    for i, (command, stop_at) in enumerate(SETTLEMENT_CUTS):
        what = "answer %d cut" % command
        account, password, captain = fresh_names(ctx.rng)
        # A port per case: the last case's forwarded connections may still hold theirs.
        port = PORT + 1 + i
        relay = Relay(ctx.args.address, port=port, upstream=PORT)
        relay.cut_at(command, when="lost")
        try:
            client = new_client(ctx, name="cut%d" % command, extra=("--port", str(port), "--battle-seed", "20240601"))
            client.run(join_lines(account, password, captain))
            before = account_row(ctx.server, account)
            client.run(BATTLE_LINES[:stop_at] + ["until text 네트워크 에러 60"])
            expect(relay.fired.is_set(), "%s: nothing was cut" % what)
            events = client.run(["tap image/common/btn_confirm_off.png", "until toast 환영합니다. 20"] + MAIN_SCREEN)
            client.finish()
        finally:
            relay.close()
        expect_back_on_the_main_screen(client, events, what)
        after = account_row(ctx.server, account)
        # Every box holds a card in this server's configuration: opened by 19, or at the login.
        expect(after["cards"] == before["cards"] + 1, "%s: the box's card is missing: %s -> %s" % (what, before, after))

    # The server stopped after the report and started again before the retry.
    account, password, captain = fresh_names(ctx.rng)
    client = new_client(ctx, name="stopped", extra=("--battle-seed", "20240601"))
    client.run(join_lines(account, password, captain))
    before = account_row(ctx.server, account)
    client.run(BATTLE_LINES[:6])
    ctx.server.stop()
    client.run(["tap image/log_in/btn_confirm_off.png", "until text 네트워크 에러 10"])
    ctx.server.start()
    events = client.run(["tap image/common/btn_confirm_off.png", "until toast 환영합니다. 20"] + MAIN_SCREEN)
    client.finish()
    expect_back_on_the_main_screen(client, events, "server stopped")
    after = account_row(ctx.server, account)
    expect(after["cards"] == before["cards"] + 1, "server stopped: the box's card is missing: %s -> %s" % (before, after))


def test_update_offer(ctx):
    """A server that wants a newer client: the update popup, and its confirm opens the address."""
    url = "https://update.novaren.example/client"
    with open(ctx.server.config, "a", encoding="utf-8") as f:
        f.write('\n[client]\nversion = 12\nupdate_url = "%s"\n' % url)
    ctx.server.stop()
    ctx.server.start()
    client = new_client(ctx)
    events = client.run(STORY_TO_TITLE + [
        "type idBox someone",
        "type passwordBox secret",
        "tap image/log_in/btn_login_off.png",
        "until text 업데이트 알림",
        "tap image/common/btn_confirm_off.png",
        "wait 0.5",
    ])
    client.finish()
    popups = of_kind(events, "popup")
    expect(popups and popups[0]["title"] == "업데이트 알림" and popups[0]["type"] == 2,
           "no update popup: %s" % popups)
    opened = [e["address"] for e in of_kind(events, "open-url")]
    expect(opened == [url], "opened addresses: %s" % opened)
    expect(requests(events) == [1], "requests after the update offer: %s" % requests(events))


def nodes_of(screen):
    """Every node of the running scene's dump, depth first."""
    out = []

    def walk(nodes):
        for n in nodes:
            out.append(n)
            walk(n.get("children", []))
    for scene in (screen or {}).get("scenes", []):
        if scene.get("state") == "running":
            walk(scene.get("nodes", []))
    return out


def test_runner_commands(ctx):
    """Drags, the N-th of same-picture buttons, a tint and a restart, on the game's own screens.

    The game's long scrolling content today is the terms of service on the join screen (a text
    of 1,924 points in a window of 150); its list screens come later, and the runner's row
    scrolling of a table view is covered by the runner's own tests."""
    # A line the runner cannot read ends the run when it comes to it: status 1, its line number.
    bad = os.path.join(ctx.folder, "bad.script")
    with open(bad, "w", encoding="utf-8") as f:
        f.write("# a drag with one point\nwait 0.5\ndrag 400,300 0.3\nquit\n")
    run = subprocess.run([ctx.args.client_exe, "--server", ctx.args.address, "--key-table", ctx.server.keys,
                          "--data-dir", os.path.join(ctx.folder, "bad"), "--assets",
                          os.path.join(ctx.args.source, "assets"), "--script", bad],
                         capture_output=True, text=True, encoding="utf-8", timeout=60)
    expect(run.returncode == 1 and "line 3: " + bad + ": drag needs two points" in run.stderr,
           "a malformed line: status %d, %s" % (run.returncode, run.stderr[:300]))

    account, password, captain = fresh_names(ctx.rng)
    seed = 20240601
    client = new_client(ctx, extra=("--battle-seed", str(seed)))
    client.run(STORY_TO_TITLE + [
        "tap image/log_in/btn_join_off.png",
        "until image image/log_in/notice_join_text_2.png 3",
        "wait 0.5",
    ])
    views = [n for n in nodes_of(client.screen) if n.get("kind") == "ScrollView"]
    expect(len(views) == 1, "the terms are not in one scroll view: %s" % views)
    view = views[0]
    top = view["extra"]["offset"]
    content = float(view["extra"]["content"].split("x")[1])
    expect(top == "0,%g" % (view["height"] - content), "the terms do not open at their top: %s" % top)

    # Strokes of a finger inside the window, from its bottom to its top, until the text's end.
    # A layer's position in the dump is its centre (its anchor, in the middle of its box).
    x, bottom = view["x"], view["y"] - view["height"] / 2
    low, high = bottom + 10, bottom + view["height"] - 10
    strokes = int((content - view["height"]) // (high - low)) + 1
    client.run(["drag %g,%g %g,%g" % (x, low, x, high)] * strokes)
    at_end = [n for n in nodes_of(client.screen) if n.get("kind") == "ScrollView"][0]["extra"]["offset"]
    expect(at_end == "0,0", "%d strokes did not reach the end of the terms: %s" % (strokes, at_end))
    client.run(["drag %g,%g %g,%g 0.5" % (x, high, x, low)] * strokes)
    back = [n for n in nodes_of(client.screen) if n.get("kind") == "ScrollView"][0]["extra"]["offset"]
    expect(back == top, "the terms did not scroll back to their top: %s" % back)

    client.run(join_lines(account, password, captain)[len(STORY_TO_TITLE) + 3:])

    # A battle; of the three same-picture reward boxes, the second is picked.
    lines = BATTLE_LINES[:BATTLE_LINES.index("tap image/game/box_selectcircle.png")]
    client.run(lines + [
        "expect count image image/game/box_selectcircle.png 3",
        "tap image/game/box_selectcircle.png #2",
        "until image image/common/btn_confirm_off.png 5",
    ])
    boxes = [n for n in nodes_of(client.screen)
             if n.get("kind") == "MenuItemImage" and n.get("image") == "image/game/box_selectcircle.png"]
    expect(len(boxes) == 3 and not any(n.get("enabled") for n in boxes),
           "the three boxes are not all closed to a second pick: %s" % boxes)
    opened = [n for n in nodes_of(client.screen) if n.get("image", "").startswith("image/game/box_sc")]
    closed = [n for n in nodes_of(client.screen) if n.get("image") == "image/game/box.png"]
    expect(len(opened) == 1 and len(closed) == 2, "not one box opened: %s / %s" % (opened, closed))
    expect(sorted(n["x"] for n in closed)[0] < opened[0]["x"] < sorted(n["x"] for n in closed)[1],
           "the opened box is not the middle one: %s" % opened)

    # The won card's stat sheet: growth in red.
    client.run([
        "wait 0.5",
        "tap image/common/btn_confirm_off.png",
        "until image image/game/text_card.png 5",
    ])
    red = [n for n in nodes_of(client.screen) if n.get("kind") == "LabelAtlas" and n.get("colour") == [255, 0, 0]]
    expect(len(red) == 6, "the stat sheet shows %d red numbers, not six: %s" % (len(red), red))
    client.run([
        'expect text "%s" colour 255,0,0' % red[0]["text"],
        "wait 0.5",
        "tap image/common/btn_confirm_off.png",
        "until image image/league/btn_start_off.png 5",
    ])

    # Restarted, the player logs in with the save box ticked, then leaves through the exit
    # dialog; started again, the form has the saved login.
    events = client.run(["restart"] + login_form_lines() + [
        "type idBox " + account,
        "type passwordBox " + password,
        "tap image/log_in/box.png",
        "tap image/log_in/btn_login_off.png",
        "until toast 환영합니다.",
    ] + MAIN_SCREEN + [
        "back",
        "until image image/common/btn_yes_off.png 2",
        "tap image/common/btn_yes_off.png",
        "wait 0.5",
        "restart",
    ] + login_form_lines() + [
        "expect text " + account,
        "expect image image/log_in/icon_check.png",
        "tap image/log_in/btn_login_off.png",
        "until toast 환영합니다.",
    ] + MAIN_SCREEN)
    client.finish()
    notes = [e["text"] for e in of_kind(events, "note")]
    expect(sum(1 for n in notes if n.startswith("restart")) == 2, "two restarts were not reported: %s" % notes)
    runs = [e for e in of_kind(events, "scene") if e["change"] == "run"]
    expect(len(runs) == 2, "the application did not start twice more: %s" % runs)
    expect_in_order(requests(events), LOADING_CHAIN + LOADING_CHAIN, "the logins after the restarts")
    expect(of_kind(events, "end"), "the exit dialog did not end the application")


def account_minerals(server, account):
    for line in server.operator("--list-accounts").splitlines():
        cols = line.split()
        if len(cols) > 9 and cols[1] == account:
            return int(cols[7])
    raise TestFailure("the server does not list " + account)


def login_lines(account, password):
    return login_form_lines() + [
        "type idBox " + account,
        "type passwordBox " + password,
        "tap image/log_in/btn_login_off.png",
        "until toast 환영합니다.",
    ]


def test_auction_trade(ctx):
    """Two accounts trade a card: one lists a gifted bench card, the other finds it by its price,
    buys it and takes delivery, the first collects the price less the sale fee."""
    seller, seller_password, seller_captain = fresh_names(ctx.rng)
    buyer, buyer_password, buyer_captain = fresh_names(ctx.rng)
    price = 23
    # The guide over a new player's league screen would stand between them and the auction.
    guides_seen(ctx, "seller")
    guides_seen(ctx, "buyer")
    first = new_client(ctx, "seller")
    first.run(join_lines(seller, seller_password, seller_captain))
    first.finish()
    ctx.server.operator("--add-gift", seller, "3", "1")
    minerals = account_minerals(ctx.server, seller)

    # The seller comes back, takes the gifted card and lists it from the sell tab.
    seller_client = new_client(ctx, "seller")
    events = seller_client.run(login_lines(seller, seller_password) + [
        "until text 선원 획득 5",
        "wait 0.5",
        "tap image/common/btn_confirm_off.png",
        "until image image/crew/crew_status.png 5",
        "wait 0.5",
        "tap image/common/btn_confirm_off.png",
    ] + MAIN_SCREEN + [
        "tap image/ranking_battle_main/btn_auction_off.png",
        "until image image/auction/btn_condition_off.png 3",
        "wait 1",
        "tap image/crew/btn_crewsell_off.png",
        "until image image/auction/bar_nm.png 3",
        "wait 0.5",
        "tap @400,275",
        "until image image/crew/crew_status.png 3",
        "wait 0.5",
        "type 가격입력 %d" % price,
        "tap image/common/btn_ok_off.png",
        "until toast 수수료 2 미네랄이 차감 되었습니다. 5",
        "wait 1",
        # On the buy tab the seller's own listing is there but cannot be bought.
        "tap image/auction/btn_9me_off.png",
        "until image image/auction/bar_nm.png 5",
        "wait 0.5",
        "tap @400,275",
        "until toast 본인이 올린 카드는 구매 할 수 없습니다. 3",
    ])
    seller_client.finish()
    expect_in_order(requests(events), [57, 59], "the listing")
    expect(account_minerals(ctx.server, seller) == minerals - 2, "the listing fee of 2 was not taken")
    listed = account_row(ctx.server, seller)["cards"]

    # The buyer searches the price range around the listing and buys what it finds.
    buyer_client = new_client(ctx, "buyer")
    buyer_client.run(join_lines(buyer, buyer_password, buyer_captain))
    buyer_minerals = account_minerals(ctx.server, buyer)
    buyer_cards = account_row(ctx.server, buyer)["cards"]
    events = buyer_client.run([
        "tap image/ranking_battle_main/btn_auction_off.png",
        "until image image/auction/btn_condition_off.png 3",
        "wait 1",
        "tap image/auction/btn_condition_off.png",
        "until image image/auction/btn_search_off.png 3",
        "wait 0.5",
        "type 9999 %d" % (price + 1),
        "type 10 %d" % (price - 1),
        "tap image/auction/btn_search_off.png",
        "until image image/auction/bar_nm.png 5",
        "wait 0.5",
        "expect text %d" % price,
        "tap @400,275",
        "until image image/auction/btn_9hagi_off.png 5",
        "wait 0.5",
        "tap image/auction/btn_9hagi_off.png",
        "until toast 이적이 완료되었습니다. 판매현황에서 확인하세요. 5",
        "wait 0.5",
        "tap image/auction/btn_status_off.png",
        "until image image/auction/text_buy.png 5",
        "wait 0.5",
        "tap @400,275",
        "until image image/auction/btn_hd_off.png 5",
        "wait 0.5",
        "tap image/auction/btn_hd_off.png",
        "until toast 성공적으로 카드를 획득 했습니다. 5",
        "wait 1",
    ])
    buyer_client.finish()
    expect_in_order(requests(events), [57, 57, 64, 58, 60, 61, 60], "the purchase")
    expect(account_minerals(ctx.server, buyer) == buyer_minerals - price, "the buyer did not pay %d" % price)
    expect(account_row(ctx.server, buyer)["cards"] == buyer_cards + 1, "the bought card is not the buyer's")

    # The seller collects: the price less 20 %.
    collect = new_client(ctx, "seller")
    events = collect.run(login_lines(seller, seller_password) + MAIN_SCREEN + [
        "tap image/ranking_battle_main/btn_auction_off.png",
        "until image image/auction/btn_condition_off.png 3",
        "wait 1",
        "tap image/auction/btn_status_off.png",
        "until image image/auction/text_saleend.png 5",
        "wait 0.5",
        "tap @400,275",
        "until image image/auction/btn_gold_off.png 5",
        "wait 0.5",
        "tap image/auction/btn_gold_off.png",
        "until text 판매 완료 5",
        "wait 0.5",
        "tap image/common/btn_ok_off.png",
        "wait 1",
    ])
    collect.finish()
    expect_in_order(requests(events), [60, 62, 60], "the proceeds")
    expect(account_minerals(ctx.server, seller) == minerals - 2 + price - price * 20 // 100,
           "the seller's minerals after the sale: %d" % account_minerals(ctx.server, seller))
    expect(account_row(ctx.server, seller)["cards"] == listed, "the sold card came back to the seller")


NOTICE_COLOUR = (23, 161, 148)
NOTICE_LINK = "https://novaren.example/events/winter"


def pixel_at(rows, x, y):
    """The shot's pixel at design point (x, y): origin bottom-left, the picture's rows top-down."""
    return rows[len(rows) - 1 - int(y)][int(x)]


def board_pictures(screen):
    """The notice board's three pictures as (image, x, y, width, height), left to right and top
    down: the sprites drawn over the board (z 2), not the invisible tap items above them."""
    pictures = [n for n in nodes_of(screen) if n.get("kind") == "Sprite" and n.get("z") == 2 and
                (n.get("image", "").startswith("notice/") or n.get("image", "").startswith("image/common/notice_"))]
    return sorted((n["image"], n["x"], n["y"], n["width"], n["height"]) for n in pictures)


def test_notice_board(ctx):
    """The server's notice board at start-up, its pictures fetched from a real HTTP server: one
    arrives and replaces its placeholder, a 404 and a page that is no picture keep theirs; the
    confirm button closes the board and the sign-in goes on to the gifts. A second login takes
    the linked picture instead, which opens its link and closes the board too."""
    account, password, captain = fresh_names(ctx.rng)
    pictures = os.path.join(ctx.folder, "pictures")
    os.makedirs(pictures)
    # A plain field of one colour with a darker frame: the frame shows the picture's edge in a
    # shot, the field's colour is what the check looks for.
    write_png(os.path.join(pictures, "winter.png"), 300, 300,
              lambda x, y: NOTICE_COLOUR if 10 <= x < 290 and 10 <= y < 290 else (8, 40, 60))
    page = b"<html><body>" + b"<p>no picture here</p>" * 150 + b"</body></html>"
    host = NoticeHost(ctx.args.address, pictures, {"/event.png": page})
    try:
        first = new_client(ctx)
        first.run(join_lines(account, password, captain))
        first.finish()
        ctx.server.operator("--set-notice", "on")
        ctx.server.operator("--notice-entry", "1", NOTICE_LINK, host.base + "/winter.png")
        ctx.server.operator("--notice-entry", "2", "", host.base + "/missing.png")
        ctx.server.operator("--notice-entry", "3", "", host.base + "/event.png")
        expect(host.seen() == [], "pictures were fetched before any login showed the board: %s" % host.seen())

        client = new_client(ctx)
        shot = os.path.join(ctx.folder, "board.png")
        events = client.run(login_lines(account, password) + [
            "until image image/common/bg_notice.png 5",
            "until image notice/1/1 5",
            "wait 0.5",
            "shot " + shot,
        ])
        sent = requests(events)
        expect(sent[-4:] == [1, 11, 31, 3], "the board is not up after the notice request: %s" % sent)
        expect(sorted(host.seen()) == ["/event.png", "/missing.png", "/winter.png"],
               "the HTTP server was asked for %s" % host.seen())
        shown = board_pictures(client.screen)
        images = [p[0] for p in shown]
        expect(images == ["image/common/notice_2.png", "image/common/notice_3.png", "notice/1/1"],
               "the board's pictures: %s" % shown)
        with open(os.path.join(client.folder, "logs", "client.log"), encoding="utf-8", errors="replace") as f:
            log = f.read()
        expect("picture 2 not received (status 404" in log and "picture 3 is not an image" in log,
               "the client did not turn the 404 and the page away as such:\n" + log[-2000:])

        # The shot: the served picture's colour inside picture 1, not inside the placeholders.
        _, _, rows = read_png(shot)
        at = {p[0]: p for p in shown}
        _, x, y, w, h = at["notice/1/1"]
        expect((w, h) == (300, 300), "the picture is not drawn at its own size: %s" % (at["notice/1/1"],))
        expect(pixel_at(rows, x + w / 2, y + h / 2) == NOTICE_COLOUR,
               "the centre of picture 1 is %s, not the served %s" % (pixel_at(rows, x + w / 2, y + h / 2), NOTICE_COLOUR))
        for name in ("image/common/notice_2.png", "image/common/notice_3.png"):
            _, x, y, w, h = at[name]
            expect(pixel_at(rows, x + w / 2, y + h / 2) != NOTICE_COLOUR, "%s shows the served picture" % name)

        # Picture 2 has no link: a tap on it changes nothing. The confirm button closes the board.
        _, x, y, w, h = at["image/common/notice_2.png"]
        events = client.run([
            "tap @%g,%g" % (x + w / 2, y + h / 2),
            "wait 0.5",
            "expect image image/common/bg_notice.png",
            "tap image/common/btn_confirm_off.png",
            "until count image image/common/bg_notice.png 0 2",
        ] + MAIN_SCREEN)
        expect(not of_kind(events, "open-url"), "a picture without a link opened %s" % of_kind(events, "open-url"))
        expect_in_order(requests(events), [53, 48, 80, 49], "the sign-in after the board closed")
        expect(requests(events)[0] == 53, "the gift check is not the first request after the board: %s" % requests(events))
        client.finish()

        # Again, with the linked picture tapped: its link opens and the board closes.
        again = new_client(ctx)
        events = again.run(login_lines(account, password) + [
            "until image notice/1/1 5",
            "wait 0.5",
            "tap @%g,%g" % (at["notice/1/1"][1] + 150, at["notice/1/1"][2] + 150),
            "until count image image/common/bg_notice.png 0 2",
        ] + MAIN_SCREEN)
        again.finish()
        opened = [e["address"] for e in of_kind(events, "open-url")]
        expect(opened == [NOTICE_LINK], "the linked picture opened %s" % opened)
        expect_in_order(requests(events), LOADING_CHAIN, "the sign-in through the linked picture")
        expect(len(host.seen()) == 6, "the second board did not fetch its three pictures again: %s" % host.seen())
    finally:
        host.close()


TESTS = {
    "new_account": test_new_account,
    "existing_account": test_existing_account,
    "server_restart": test_server_restart,
    "play_script": test_play_script,
    "battle": test_battle,
    "slow_server": test_slow_server,
    "update_offer": test_update_offer,
    "runner_commands": test_runner_commands,
    "join_answer_lost": test_join_answer_lost,
    "battle_connection_lost": test_battle_connection_lost,
    "auction_trade": test_auction_trade,
    "notice_board": test_notice_board,
}


class Context:
    pass


def free_address(wanted):
    """`wanted`, or another loopback address when something on this machine (another checkout's
    test run) already listens there: the tests' addresses are fixed, the machine is shared."""
    import socket

    def free(address):
        for port in range(PORT, PORT + 8):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            try:
                s.bind((address, port))
            except OSError:
                return False
            finally:
                s.close()
        return True

    if free(wanted):
        return wanted
    rng = random.Random()
    for _ in range(50):
        other = "127.%d.%d.%d" % (rng.randrange(1, 255), rng.randrange(1, 255), rng.randrange(2, 255))
        if free(other):
            print("address %s is in use; this run takes %s" % (wanted, other), file=sys.stderr)
            return other
    return wanted


def main():
    # The fault-injection cases (faults.py) share this module's classes.
    sys.modules.setdefault("e2e", sys.modules[__name__])
    import faults
    faults.register(TESTS)
    import recording
    recording.register(TESTS)
    import cluster
    cluster.register(TESTS)
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("test", choices=sorted(TESTS))
    p.add_argument("--server-exe", required=True)
    p.add_argument("--client-exe", required=True)
    p.add_argument("--source", required=True, help="the repository (assets/, scripts/)")
    p.add_argument("--address", required=True, help="loopback address of this test's server")
    p.add_argument("--keep", action="store_true", help="keep the test's folder")
    args = p.parse_args()
    args.address = free_address(args.address)

    # The usual umask, so that the file modes the programs choose are what the checks see.
    os.umask(0o022)
    ctx = Context()
    ctx.args = args
    ctx.rng = random.Random()
    ctx.folder = tempfile.mkdtemp(prefix="novaren-e2e-%s-" % args.test)
    ctx.clients = []
    ctx.server = None
    ok = False
    try:
        # The fault cases run a server of their own per case, behind a relay on the address.
        if not args.test.startswith("faults_"):
            ctx.server = Server(args.server_exe, ctx.folder, args.address)
            ctx.server.start()
        TESTS[args.test](ctx)
        ok = True
    except TestFailure as e:
        print("FAILED %s: %s" % (args.test, e), file=sys.stderr)
        if ctx.server:
            print("---- server log (end) ----\n" + ctx.server.log()[-4000:], file=sys.stderr)
    finally:
        for c in ctx.clients:
            c.kill()
        if ctx.server:
            ctx.server.stop()
        if ok and not args.keep:
            shutil.rmtree(ctx.folder, ignore_errors=True)
        else:
            print("test folder: " + ctx.folder, file=sys.stderr)
    if ok:
        print("passed %s" % args.test)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
