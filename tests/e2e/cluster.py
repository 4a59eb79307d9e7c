"""The game through HAProxy in front of two servers that share one PostgreSQL database.

  cluster_failover  a player joins through the balancer and plays a league battle; the server
                    that holds the player's connection is killed in the middle of the battle's
                    settlement. The player's retry reconnects through the balancer to the other
                    server, lands on the main screen, and the reward box's card is there once.
                    Then a shop draw: the server holding the player is killed once it has
                    answered the purchase, the answer lost with it. The player lands on the main
                    screen through the balancer and the drawn card is there once, paid once.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import time

import e2e

SKIP = 77   # ctest's skip code for this test
CMD_DRAW = 40


def _haproxy_config(source, address, ports):
    """The shipped configuration, on the test's address, with the test's servers and quicker
    checks (a dead server is seen within half a second)."""
    with open(os.path.join(source, "server", "deploy", "haproxy.cfg"), encoding="utf-8") as f:
        text = f.read()
    text = text[:text.index("# servers") + len("# servers")] + "\n"
    text = text.replace("bind 127.0.0.1:60015", "bind %s:%d" % (address, e2e.PORT))
    text = re.sub(r"default-server inter \S+ fall \d+", "default-server inter 200ms fall 1", text)
    text = text.replace("log stdout format raw local0 warning", "log stderr format raw local0 warning")
    for i, port in enumerate(ports):
        text += "    server game%d %s:%d check\n" % (i + 1, address, port)
    return text


def _server_holding(servers, account_id):
    """The server whose log has the account's last login."""
    pattern = "account %d logged in" % account_id
    last = None
    for s in servers:
        if pattern in s.log():
            last = s
    return last


def test_cluster_failover(ctx):
    if not shutil.which("haproxy") or not any(os.path.exists("/usr/lib/postgresql/%s/bin/initdb" % v)
                                              for v in os.listdir("/usr/lib/postgresql")
                                              if os.path.isdir("/usr/lib/postgresql")):
        print("skipped: haproxy or postgresql is missing (scripts/setup installs them)")
        sys.exit(SKIP)
    args = ctx.args
    # The scratch PostgreSQL server runs as the postgres user when this is root: it passes
    # through the test's folder to its own.
    os.chmod(ctx.folder, 0o711)
    pg_dir = os.path.join(ctx.folder, "pg")
    scratch = os.path.join(args.source, "scripts", "pg-scratch")
    database = subprocess.run([scratch, "start", pg_dir], check=True, capture_output=True, text=True).stdout.strip()
    balancer = None
    servers = []
    try:
        for i in range(2):
            folder = os.path.join(ctx.folder, "server%d" % (i + 1))
            os.makedirs(folder)
            s = e2e.Server(args.server_exe, folder, args.address, port=e2e.PORT + 1 + i)
            s.db = database
            if servers:
                s.keys = servers[0].keys   # one scramble table for the whole installation
            servers.append(s)
        for s in servers:
            s.start()
        # The harness's own server is the first; the operator commands reach the shared data.
        ctx.server.stop()
        ctx.server = servers[0]
        cfg = os.path.join(ctx.folder, "haproxy.cfg")
        with open(cfg, "w", encoding="utf-8") as f:
            f.write(_haproxy_config(args.source, args.address, [s.port for s in servers]))
        balancer = subprocess.Popen(["haproxy", "-db", "-f", cfg], stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 10
        import socket
        while True:
            try:
                socket.create_connection((args.address, e2e.PORT), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline or balancer.poll() is not None:
                    raise e2e.TestFailure("HAProxy did not start: " + (balancer.stderr.read() if balancer.poll() is not None else ""))
                time.sleep(0.05)
        time.sleep(0.5)   # both servers' first checks

        account, password, captain = e2e.fresh_names(ctx.rng)
        client = e2e.new_client(ctx, name="player", extra=("--battle-seed", "20240601"))
        client.run(e2e.join_lines(account, password, captain))
        before = e2e.account_row(ctx.server, account)
        account_id = int(next(line.split()[0] for line in ctx.server.operator("--list-accounts").splitlines()
                              if len(line.split()) > 1 and line.split()[1] == account).lstrip("#"))
        holding = _server_holding(servers, account_id)
        e2e.expect(holding is not None, "no server logged the player in")
        client.run(e2e.BATTLE_LINES[:6])
        holding.kill()
        client.run(["tap image/log_in/btn_confirm_off.png", "until text 네트워크 에러 10"])
        events = client.run(["tap image/common/btn_confirm_off.png", "until toast 환영합니다. 20"] + e2e.MAIN_SCREEN)
        client.finish()
        e2e.expect_back_on_the_main_screen(client, events, "a server killed")
        other = next(s for s in servers if s is not holding)
        e2e.expect(other.log().count("account %d logged in" % account_id) >= 1,
                   "the player did not come back on the other server")
        after = e2e.account_row(other, account)
        e2e.expect(after["cards"] == before["cards"] + 1,
                   "the box's card is not there once: %s -> %s" % (before, after))

        # The killed server back, and a purchase whose server dies with its answer: a relay in
        # front of the balancer holds the draw's answer back while the server is killed.
        holding.start()
        time.sleep(0.5)
        relay = e2e.Relay(args.address, port=e2e.PORT + 5, upstream=e2e.PORT)
        try:
            e2e.guides_seen(ctx, "shopper")   # straight to the shop, past the first-visit guides
            shopper = e2e.new_client(ctx, name="shopper", extra=("--port", str(e2e.PORT + 5)))
            account, password, captain = e2e.fresh_names(ctx.rng)
            shopper.run(e2e.join_lines(account, password, captain))
            before = e2e.account_row(ctx.server, account)
            account_id = int(next(line.split()[0] for line in ctx.server.operator("--list-accounts").splitlines()
                                  if len(line.split()) > 1 and line.split()[1] == account))
            holding = _server_holding(servers, account_id)
            relay.cut_at(CMD_DRAW, when="lost", action=holding.kill)
            shopper.run(["tap image/ranking_battle_main/btn_shop_off.png", "until image image/shop/capsule_g_off.png 5",
                         "wait 0.5", "tap image/shop/capsule_g_off.png", "tap image/shop/btn_rootup_off.png",
                         "until text 아이템을 구매 하시겠습니까? 3", "wait 0.5", "tap image/common/btn_confirm_off.png",
                         "until text 네트워크 에러 10"])
            e2e.expect(relay.fired.is_set(), "the draw was not cut")
            events = shopper.run(["tap image/common/btn_confirm_off.png", "until toast 환영합니다. 20"] + e2e.MAIN_SCREEN)
            shopper.finish()
        finally:
            relay.close()
        e2e.expect("환영합니다." in e2e.toasts(events), "no login after the lost draw")
        other = next(s for s in servers if s is not holding)
        after = e2e.account_row(other, account)
        e2e.expect(after["cards"] == before["cards"] + 1,
                   "the drawn card is not there once: %s -> %s" % (before, after))
        e2e.expect(after["gold"] < before["gold"], "the draw was not paid: %s -> %s" % (before, after))
    finally:
        if balancer and balancer.poll() is None:
            balancer.send_signal(signal.SIGTERM)
            balancer.wait(timeout=10)
        for s in servers:
            s.stop()
        subprocess.run([scratch, "stop", pg_dir], check=False)


def register(tests):
    tests["cluster_failover"] = test_cluster_failover
