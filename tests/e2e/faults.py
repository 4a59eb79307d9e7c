"""Fault injection: the connection cut, or the server killed and restarted, at every request of
the sign-in chain, the join chain and the post-battle chain.

Every case has a server of its own (a fresh folder and database) behind the relay (e2e.Relay),
which cuts at the chosen request: before it reaches the server, or once its answer has reached
the runner. Each case then checks that

  - the network-error popup shows,
  - its confirm retries (a new connection and a login),
  - the game reaches the main screen (the driver answers what a player would on the way:
    the captain-name form, ok and confirm popups, the reward box),
  - the server's account (gold, minerals, cards, ships, pending reward box) is the account
    before the chain plus exactly the effects of the answers the server sent.

A case in KNOWN_FAULTS that fails after its cut is reported as an expected failure with its
reason; the test passes. One that passes is reported too, so its entry can go and the case guard
the mend.
"""

import os
import sqlite3
import struct

import e2e

SIGNIN_CHAIN = [1, 11, 31, 3, 53, 48, 80, 49]
JOIN_CHAIN = [1, 28, 1, 4, 27, 2, 10, 30, 80, 49]
POST_BATTLE_CHAIN = [14, 15, 17, 18, 19]

CHAINS = {"signin": SIGNIN_CHAIN, "join": JOIN_CHAIN, "post_battle": POST_BATTLE_CHAIN}

# mode -> (when, kills the server). "before": the request never reaches the server; "lost": the
# server answers it, the answer never reaches the runner; "after": the answer reaches the runner.
MODES = {
    "cut": ("before", False),
    "cut_lost": ("lost", False),
    "cut_after": ("after", False),
    "kill": ("before", True),
    "kill_lost": ("lost", True),
    "kill_after": ("after", True),
}

# Requests the server never answers: there is no answer to lose or to wait for.
UNANSWERED = {4}

# Faults still open: (chain, requests, modes, why); None in requests or modes stands for all of
# them. An entry lists the cases a known, not yet mended fault breaks; once its mend lands the
# cases pass (reported as such) and the entry goes. None open.
KNOWN_FAULTS = []

NETWORK_ERROR = "네트워크 에러"
MAIN_SCREEN_IMAGES = ("image/ranking_battle_main/btn_option_off.png", "image/league/btn_start_off.png")


def known_fault(chain, command, mode):
    for c, requests, modes, reason in KNOWN_FAULTS:
        if c == chain and (requests is None or command in requests) and (modes is None or mode in modes):
            return reason
    return None


# ---- The server's account -----------------------------------------------------------------------

def account_state(db_path, login_id):
    """Gold, minerals, cards, ships and the pending box of an account, read from the database."""
    db = sqlite3.connect("file:%s?mode=ro" % db_path, uri=True, timeout=10)
    try:
        rows = db.execute("SELECT id, gold, mineral FROM accounts WHERE login_id = ?", (login_id,)).fetchall()
        if len(rows) != 1:
            return {"accounts": len(rows)}
        key, gold, mineral = rows[0]
        cards = db.execute("SELECT COUNT(*) FROM cards WHERE owner = ?", (key,)).fetchone()[0]
        ships = db.execute("SELECT COUNT(*) FROM ships WHERE owner = ?", (key,)).fetchone()[0]
        box = db.execute("SELECT COALESCE(MAX(box_pending), 0) FROM battles WHERE account = ?", (key,)).fetchone()[0]
        return {"accounts": 1, "gold": gold, "mineral": mineral, "cards": cards, "ships": ships, "box": box}
    finally:
        db.close()


def i32(body, at):
    return struct.unpack_from("<i", body, at)[0] if len(body) >= at + 4 else 0


def answered_effects(relay, mark):
    """What the answers the server sent did to the account, from the relay's record: the
    battle report (14: gold at 4, minerals at 8; a penalty at 0 costs 5 minerals; a box waits),
    the account level-up (18: gold at 0, minerals at 4) and the box's card (19). Only answers
    after `mark` (connection -> answers it had passed on by then) count."""
    effect = {"gold": 0, "mineral": 0, "cards": 0, "box": 0}
    for conn in list(relay.connections):
        for command, _header, body in conn["down"][mark.get(id(conn), 0):]:
            if command == 14:
                effect["gold"] += i32(body, 4)
                effect["mineral"] += i32(body, 8) - (5 if i32(body, 0) else 0)
                effect["box"] = 1
            elif command == 18:
                effect["gold"] += i32(body, 0)
                effect["mineral"] += i32(body, 4)
            elif command == 19:
                effect["cards"] += 1
                effect["box"] = 0
    return effect


# ---- Driving the runner -------------------------------------------------------------------------

def shown_nodes(client):
    """The nodes of the running scene on screen, from the last dump."""
    def walk(node, hidden):
        hidden = hidden or node.get("hidden", False)
        if not hidden:
            yield node
        for child in node.get("children", []):
            yield from walk(child, hidden)
    for scene in (client.screen or {}).get("scenes", []):
        if scene.get("state") == "running":
            roots = scene["nodes"] if isinstance(scene["nodes"], list) else [scene["nodes"]]
            for root in roots:
                yield from walk(root, False)


def screen_has(client, image, button=False):
    for n in shown_nodes(client):
        if n.get("image") != image:
            continue
        if not button or (n.get("kind", "").startswith("MenuItem") and n.get("enabled", True)):
            return True
    return False


def answer_screen(client, captain, done):
    """One step of a player answering what the screen asks: the captain-name form, an ok or
    confirm popup, the reward box. False when nothing asked."""
    if screen_has(client, "image/log_in/nickname.png") and screen_has(client, "image/common/btn_confirm_off.png", True):
        client.run(["type idBox " + captain, "tap image/common/btn_confirm_off.png"])
        done.append("captain name")
        return True
    for button in ("image/common/btn_ok_off.png", "image/common/btn_confirm_off.png",
                   "image/log_in/btn_confirm_off.png", "image/game/box_selectcircle.png"):
        if screen_has(client, button, button=True):
            client.run(["tap " + button])
            done.append(button.rsplit("/", 1)[-1])
            return True
    return False


def network_error_shown(client):
    return any(NETWORK_ERROR in (n.get("text") or "").splitlines() for n in shown_nodes(client))


def play_until_network_error(client, captain, limit=90):
    """Plays on until the network-error popup shows. A connection cut while the game waits for
    nothing is noticed at the next request, so the player goes on (a battle, a popup) until then."""
    done = []
    for _ in range(limit):
        client.run(["wait 1"])
        if network_error_shown(client):
            return
        answer_screen(client, captain, done)
    raise e2e.TestFailure("no network-error popup (played on: %s)" % done)


def drive_to_main_screen(client, captain, limit=25):
    """Plays on as a player would until the main screen shows; returns what it did. Raises when
    the main screen does not come."""
    done = []
    for _ in range(limit):
        client.run(["wait 1"])
        if all(screen_has(client, i) for i in MAIN_SCREEN_IMAGES):
            return done
        if network_error_shown(client):
            raise e2e.TestFailure("a second network-error popup after the retry (did: %s)" % done)
        answer_screen(client, captain, done)
    raise e2e.TestFailure("the main screen did not come back (did: %s; toasts: %s; popups: %s)"
                          % (done, e2e.toasts(client.events)[-3:],
                             [p.get("title") for p in e2e.of_kind(client.events, "popup")][-3:]))


def join_until(account, password, captain, command_index):
    """The join's script lines up to the one that sends JOIN_CHAIN[command_index]."""
    lines = e2e.JOIN_FORM + [
        "type idBox " + account,
        "type passwordBox " + password,
        "type nameBox " + password,
        "tap image/log_in/btn_complete_off.png",
    ]
    if command_index >= JOIN_CHAIN.index(27):
        lines += ["until image image/log_in/nickname.png", "wait 0.5",
                  "type idBox " + captain, "tap image/common/btn_confirm_off.png"]
    if command_index >= JOIN_CHAIN.index(80):
        lines += ["until image image/common/btn_ok_off.png", "tap image/common/btn_ok_off.png"]
    return lines


# The battle's lines up to the tap that sends each request of the post-battle chain.
BATTLE_START = [
    "tap image/league/btn_start_off.png",
    "until image image/game/text_battlestart.png",
    "wait 1",
    "tap @400,240",
]
BATTLE_UNTIL = {
    14: [],
    15: [],
    17: ["until image image/game/text_topresult.png 60", "wait 0.5", "tap image/log_in/btn_confirm_off.png"],
    # The account's level-up (18) follows the answer to 17 by itself.
    18: ["until image image/game/text_topresult.png 60", "wait 0.5", "tap image/log_in/btn_confirm_off.png"],
    19: ["until image image/game/text_topresult.png 60", "wait 0.5", "tap image/log_in/btn_confirm_off.png",
         "until image image/game/levelup/lvup.png", "wait 0.5", "tap image/common/btn_confirm_off.png",
         "until image image/game/box_selectcircle.png", "wait 0.5", "tap image/game/box_selectcircle.png"],
}


class Case:
    def __init__(self, ctx, relay, chain, index, mode, number):
        self.ctx, self.relay, self.chain, self.index, self.mode = ctx, relay, chain, index, mode
        self.command = CHAINS[chain][index]
        self.occurrence = CHAINS[chain][:index + 1].count(self.command)
        self.name = "%s request %d (%d of the chain) %s" % (chain, self.command, index + 1, mode)
        self.folder = os.path.join(ctx.folder, "case%02d" % number)
        os.makedirs(self.folder)
        self.server = e2e.Server(ctx.args.server_exe, self.folder, ctx.args.address, port=e2e.PORT + 1)
        self.clients = []

    def client(self, extra=()):
        c = e2e.Client(self.ctx.args.client_exe, os.path.join(self.folder, "client"), self.ctx.args.address,
                       self.server.keys, self.ctx.args.source, extra)
        self.clients.append(c)
        c.start()
        return c

    def arm(self):
        when, kills = MODES[self.mode]
        self.mark = {id(c): len(c["down"]) for c in self.relay.connections}
        self.relay.cut_at(self.command, self.occurrence, when, self.server.kill if kills else None)

    def after_popup(self, client, captain):
        """The popup seen: restart a killed server, confirm, and play on to the main screen."""
        if not self.relay.fired.is_set():
            raise e2e.TestFailure("the relay never saw request %d" % self.command)
        popups = [p for p in e2e.of_kind(client.events, "popup") if p.get("title") == NETWORK_ERROR]
        e2e.expect(popups, "no network-error popup")
        if MODES[self.mode][1]:
            self.server.start()
        logins_before = len([e for e in e2e.of_kind(client.events, "request") if e["command"] == 1])
        events = client.run(["tap image/common/btn_confirm_off.png", "wait 0.5"])
        connects = e2e.of_kind(events, "connect")
        e2e.expect(connects and connects[0]["ok"], "the retry did not connect: %s\n%s" % (connects, client.context()))
        drive_to_main_screen(client, captain)
        logins = [e for e in e2e.of_kind(client.events, "request") if e["command"] == 1]
        e2e.expect(len(logins) > logins_before, "the retry sent no login")

    def run(self):
        try:
            self.server.start()
            account, password, captain = e2e.fresh_names(self.ctx.rng)
            if self.chain == "join":
                self.run_join(account, password, captain)
            elif self.chain == "signin":
                self.run_signin(account, password, captain)
            else:
                self.run_post_battle(account, password, captain)
        finally:
            for c in self.clients:
                c.kill()
            self.server.stop()

    def run_join(self, account, password, captain):
        self.arm()
        client = self.client()
        client.run(join_until(account, password, captain, self.index))
        play_until_network_error(client, captain)
        self.after_popup(client, captain)
        client.finish()
        state = account_state(self.server.db, account)
        reference = self.reference_join()
        e2e.expect(state == reference, "the account after the join is %s; an unbroken join gives %s" % (state, reference))

    def reference_join(self):
        """An unbroken join on the same rules, for what a new account holds."""
        account, password, captain = e2e.fresh_names(self.ctx.rng)
        self.relay.cut_at(-1)
        c = e2e.Client(self.ctx.args.client_exe, os.path.join(self.folder, "reference"), self.ctx.args.address,
                       self.server.keys, self.ctx.args.source)
        self.clients.append(c)
        c.start()
        c.run(e2e.join_lines(account, password, captain))
        c.finish()
        return account_state(self.server.db, account)

    def join(self, account, password, captain, extra=()):
        self.relay.cut_at(-1)
        client = self.client(extra)
        client.run(e2e.join_lines(account, password, captain))
        return client

    def run_signin(self, account, password, captain):
        self.join(account, password, captain).finish()
        before = account_state(self.server.db, account)
        self.arm()
        client = self.client()
        client.run(e2e.login_form_lines() + [
            "type idBox " + account,
            "type passwordBox " + password,
            "tap image/log_in/btn_login_off.png",
        ])
        play_until_network_error(client, captain)
        self.after_popup(client, captain)
        client.finish()
        after = account_state(self.server.db, account)
        e2e.expect(after == before, "the sign-in changed the account: %s -> %s" % (before, after))

    def run_post_battle(self, account, password, captain):
        client = self.join(account, password, captain, extra=("--battle-seed", "20240601"))
        before = account_state(self.server.db, account)
        self.arm()
        client.run(BATTLE_START + BATTLE_UNTIL[self.command])
        play_until_network_error(client, captain)
        self.after_popup(client, captain)
        client.finish()
        after = account_state(self.server.db, account)
        effect = answered_effects(self.relay, self.mark)
        # The box a won report left waiting is the player's: offered again or settled, one card.
        expected = dict(before, gold=before["gold"] + effect["gold"], mineral=before["mineral"] + effect["mineral"],
                        cards=before["cards"] + max(effect["cards"], effect["box"]), box=0)
        e2e.expect(after == expected, "the account after the battle is %s; before it plus the answers gives %s"
                   % (after, expected))


def run_faults(ctx, chain, mode):
    relay = e2e.Relay(ctx.args.address)
    failures, expected, fixed = [], [], []
    try:
        for index, command in enumerate(CHAINS[chain]):
            if command in UNANSWERED and MODES[mode][0] != "before":
                continue
            case = Case(ctx, relay, chain, index, mode, index)
            reason = known_fault(chain, command, mode)
            try:
                case.run()
                if reason:
                    fixed.append(case.name)
                    print("XPASS %s: passes now; its KNOWN_FAULTS entry can go (%s)" % (case.name, reason))
                else:
                    print("ok    %s" % case.name)
            except e2e.TestFailure as e:
                first = str(e).splitlines()[0] if str(e) else "failed"
                # Only a failure once the cut was made can be the known fault.
                if reason and relay.fired.is_set():
                    expected.append(case.name)
                    print("XFAIL %s: %s\n      (known fault: %s)" % (case.name, first, reason))
                else:
                    failures.append((case.name, str(e)))
                    print("FAIL  %s: %s" % (case.name, first))
    finally:
        relay.close()
    print("%d cases failed, %d failed as known faults, %d known faults passed" % (len(failures), len(expected), len(fixed)))
    if failures:
        raise e2e.TestFailure("\n\n".join("%s:\n%s" % f for f in failures))


def register(tests):
    for chain in CHAINS:
        for mode in MODES:
            tests["faults_%s_%s" % (chain, mode)] = (lambda c, m: lambda ctx: run_faults(ctx, c, m))(chain, mode)
