"""The flight recorder end to end: sessions recorded against the reference server and replayed
with the server gone.

  record_replay  the main job's five sessions recorded; each replays offline to its end with the
                 same sent bytes (the replay compares every one) and byte-equal pictures; an
                 answer altered in the file stops the replay at the first check after it, and a
                 file cut short or of a newer version is refused with its reason
  record_crash   a runner killed by a fatal signal leaves a file that replays to the frame
                 before the crash
"""

import ctypes
import ctypes.util
import json
import os
import signal
import struct
import subprocess
import sys
import zlib

import e2e

MAGIC = b"NVSESS\r\n"
BLOCK_MAGIC = b"NVBK"
KIND_PACKET_IN = 2
KIND_CHECKSUM = 12
CMD_BATTLE_RESULT = 14   # its gold at body offset 4


# ---- The session file, as docs/session-format.md lays it out ------------------------------------

def _zstd():
    name = ctypes.util.find_library("zstd") or "libzstd.so.1"
    lib = ctypes.CDLL(name)
    lib.ZSTD_decompress.restype = ctypes.c_size_t
    lib.ZSTD_decompress.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_size_t]
    lib.ZSTD_isError.restype = ctypes.c_uint
    lib.ZSTD_isError.argtypes = [ctypes.c_size_t]
    return lib


def read_blocks(data):
    """The header's bytes and the blocks: (offset, codec, kind, raw bytes, record count)."""
    e2e.expect(data[:8] == MAGIC, "not a session file")
    (body_length,) = struct.unpack_from("<I", data, 12)
    pos = 16 + body_length + 4
    header = data[:pos]
    blocks = []
    lib = _zstd()
    while pos < len(data):
        e2e.expect(data[pos:pos + 4] == BLOCK_MAGIC, "no block at %d" % pos)
        codec, kind = data[pos + 4], data[pos + 5]
        stored, raw_length, count = struct.unpack_from("<III", data, pos + 8)
        payload = data[pos + 24:pos + 24 + stored]
        if codec == 1:
            out = ctypes.create_string_buffer(raw_length)
            n = lib.ZSTD_decompress(out, raw_length, payload, len(payload))
            e2e.expect(not lib.ZSTD_isError(n) and n == raw_length, "block at %d does not decompress" % pos)
            payload = out.raw[:raw_length]
        blocks.append((pos, codec, kind, payload, count))
        pos += 24 + stored
    return header, blocks


def records_of(raw):
    out, pos = [], 0
    while pos < len(raw):
        kind, flags, frame, length = struct.unpack_from("<BBII", raw, pos)
        out.append([kind, flags, frame, raw[pos + 10:pos + 10 + length]])
        pos += 10 + length
    return out


def encode_records(records):
    return b"".join(struct.pack("<BBII", k, f, fr, len(p)) + p for k, f, fr, p in records)


def stored_block(kind, raw, count):
    head = BLOCK_MAGIC + bytes([0, kind, 0, 0]) + struct.pack("<III", len(raw), len(raw), count)
    return head + struct.pack("<I", zlib.crc32(raw, zlib.crc32(head))) + raw


def with_altered_gold(data):
    """The file with the battle result's gold changed, written back as a stored block; and the
    frames of that answer and of the first check after it."""
    header, blocks = read_blocks(data)
    out = bytearray(header)
    altered_at = check_at = None
    for pos, codec, kind, raw, count in blocks:
        if kind != 0:
            out += data[pos:pos + 24 + struct.unpack_from("<I", data, pos + 8)[0]]
            continue
        records = records_of(raw)
        changed = False
        for r in records:
            if altered_at is None and r[0] == KIND_PACKET_IN:
                command, = struct.unpack_from("<i", r[3], 0)
                if command != CMD_BATTLE_RESULT:
                    continue
                (hlen,) = struct.unpack_from("<I", r[3], 4)
                body_at = 8 + hlen + 4
                payload = bytearray(r[3])
                old, = struct.unpack_from("<i", payload, body_at + 4)
                struct.pack_into("<i", payload, body_at + 4, old + 1000)
                r[3] = bytes(payload)
                altered_at = r[2]
                changed = True
            elif altered_at is not None and check_at is None and r[0] == KIND_CHECKSUM:
                check_at = r[2]
        if changed:
            out += stored_block(0, encode_records(records), count)
        else:
            out += data[pos:pos + 24 + struct.unpack_from("<I", data, pos + 8)[0]]
    e2e.expect(altered_at is not None and check_at is not None, "no battle result followed by a check")
    return bytes(out), altered_at, check_at


# ---- Runs ---------------------------------------------------------------------------------------

def run_client(args, timeout=240):
    try:
        run = subprocess.run(args, capture_output=True, text=True, encoding="utf-8", timeout=timeout)
    except subprocess.TimeoutExpired:
        raise e2e.TestFailure("the runner did not end in time: %s" % " ".join(args[1:4]))
    events = [json.loads(l) for l in run.stdout.splitlines() if l.strip().startswith("{")]
    return run, events


def replay(ctx, path, shots=None, extra=()):
    args = [ctx.args.client_exe, "--replay", path, "--key-table", ctx.server.keys,
            "--assets", os.path.join(ctx.args.source, "assets"), "--events", "json"] + list(extra)
    if shots:
        args += ["--shots", shots]
    return run_client(args)


def notes(events):
    return [e.get("text", "") for e in events if e.get("event") == "note"]


def same_pictures(recorded, replayed):
    a = sorted(f for f in os.listdir(recorded) if f.endswith(".png"))
    b = sorted(f for f in os.listdir(replayed) if f.endswith(".png"))
    e2e.expect(a and a == b, "the replay's pictures are not the session's:\n  %s\n  %s" % (a, b))
    for f in a:
        with open(os.path.join(recorded, f), "rb") as x, open(os.path.join(replayed, f), "rb") as y:
            e2e.expect(x.read() == y.read(), "%s differs between the session and its replay" % f)
    return len(a)


def test_record_replay(ctx):
    account, password, captain = e2e.fresh_names(ctx.rng)
    sessions = os.path.join(ctx.folder, "sessions")
    recorded = {}
    buyer, buyer_password, buyer_captain = e2e.fresh_names(ctx.rng)
    price = 23
    # The main job's five sessions: the first day, the return, and the auction trade between the
    # player and a second new one. (name, script, data folder, account, password, variables)
    scripts = [
        ("play", "play.script", "play", account, password, ["--var", "NAME=" + captain]),
        ("return", "play-return.script", "play", account, password, []),
        ("auction-sell", "play-auction-sell.script", "play", account, password,
         ["--var", "PRICE=%d" % price, "--var", "FEE=%d" % (price // 10)]),
        ("auction-buy", "play-auction-buy.script", "buyer", buyer, buyer_password,
         ["--var", "NAME=" + buyer_captain, "--var", "LOW=%d" % (price - 1), "--var", "HIGH=%d" % (price + 1)]),
        ("auction-collect", "play-auction-collect.script", "play", account, password, []),
    ]
    host = None
    for name, script, data, who, secret, extra in scripts:
        if name == "auction-sell":
            ctx.server.operator("--set-notice", "off")
            ctx.server.operator("--add-gift", account, "3", "1")
        if name == "return":
            # The next day: gifts, and the notice board with its picture over HTTP.
            ctx.server.operator("--add-gift", account, "3", "1")
            ctx.server.operator("--add-gift", account, "4", "2")
            host = subprocess.Popen([sys.executable, os.path.join(ctx.args.source, "scripts", "notice-host"),
                                     "--address", ctx.args.address], stdout=subprocess.PIPE, text=True)
            picture = host.stdout.readline().strip().removeprefix("notice picture: ")
            ctx.server.operator("--set-notice", "on")
            ctx.server.operator("--notice-entry", "1", "https://novaren.example/events/winter", picture)
        auto = os.path.join(ctx.folder, "shots-" + name)
        path = os.path.join(sessions, name + ".nvs")
        args = [ctx.args.client_exe, "--server", ctx.args.address, "--key-table", ctx.server.keys,
                "--data-dir", os.path.join(ctx.folder, data), "--assets", os.path.join(ctx.args.source, "assets"),
                "--script", os.path.join(ctx.args.source, "scripts", script), "--events", "json",
                "--var", "ID=" + who, "--var", "PW=" + secret,
                "--var", "SHOTS=" + os.path.join(ctx.folder, "named"), "--shots", auto,
                "--record", path] + extra
        try:
            run, events = run_client(args)
        finally:
            if host:
                host.terminate()
                host.communicate(timeout=10)
                host = None
        if run.returncode != 0:
            raise e2e.TestFailure("%s failed (status %d)\n%s" % (script, run.returncode, run.stderr[-4000:]))
        e2e.expect(os.path.isfile(path), "no session file " + path)
        e2e.expect(os.stat(path).st_mode & 0o077 == 0, "the session file is readable by others")
        with open(path, "rb") as f:
            data = f.read()
        e2e.expect(secret.encode() not in data and secret.encode("utf-16-le") not in data,
                   "the session file holds the password")
        recorded[name] = (path, auto, e2e.requests(events))

    # Offline: no server to answer, and none needed.
    ctx.server.stop()
    for name, (path, auto, sent) in recorded.items():
        shots = os.path.join(ctx.folder, "replayed-" + name)
        run, events = replay(ctx, path, shots)
        if run.returncode != 0:
            raise e2e.TestFailure("the %s session's replay failed (status %d)\n%s\n%s"
                                  % (name, run.returncode, run.stderr[-4000:], "\n".join(notes(events)[-5:])))
        e2e.expect(e2e.requests(events) == sent, "the replay sent %s, the session %s" % (e2e.requests(events), sent))
        e2e.expect(any("every packet sent and every check matched" in n for n in notes(events)),
                   "the replay did not say it matched: %s" % notes(events)[-3:])
        same_pictures(auto, shots)

    # An answer altered in the file: the replay stops at the first check after it.
    path = recorded["play"][0]
    with open(path, "rb") as f:
        data = f.read()
    altered, altered_at, check_at = with_altered_gold(data)
    bad = os.path.join(ctx.folder, "altered.nvs")
    with open(bad, "wb") as f:
        f.write(altered)
    run, events = replay(ctx, bad)
    e2e.expect(run.returncode == 1, "an altered file replayed with status %d" % run.returncode)
    e2e.expect("frame %d: the " % check_at in run.stderr and "differs from the recording's" in run.stderr,
               "the answer of frame %d was altered; the first check after it is at frame %d, the replay said:\n%s"
               % (altered_at, check_at, run.stderr[-2000:]))

    # A file cut short, one flipped byte, a newer version: refused with the reason, status 2.
    cases = {
        "cut": (data[:len(data) // 2], "truncated"),
        "flipped": (data[:len(data) - 60] + bytes([data[len(data) - 60] ^ 0x10]) + data[len(data) - 59:],
                    "checksum does not match"),
        "newer": (data[:8] + struct.pack("<H", 2) + data[10:], "format version 2"),
    }
    for name, (bytes_, reason) in cases.items():
        p = os.path.join(ctx.folder, name + ".nvs")
        with open(p, "wb") as f:
            f.write(bytes_)
        run, _ = replay(ctx, p)
        e2e.expect(run.returncode == 2 and reason in run.stderr,
                   "the %s file: status %d, %r" % (name, run.returncode, run.stderr[-500:]))


def test_record_crash(ctx):
    account, password, captain = e2e.fresh_names(ctx.rng)
    path = os.path.join(ctx.folder, "crash.nvs")
    client = e2e.new_client(ctx, extra=["--record", path])
    client.run(e2e.join_lines(account, password, captain))
    sent = e2e.requests(client.events)
    # The runner waits for its next line; a fatal signal from outside ends it there.
    os.kill(client.proc.pid, signal.SIGSEGV)
    client.proc.wait(timeout=30)
    e2e.expect(client.proc.returncode == -signal.SIGSEGV,
               "the runner was to die of its signal, status %d" % client.proc.returncode)
    e2e.expect(os.path.isfile(path), "the crash left no session file")

    ctx.server.stop()
    run, events = replay(ctx, path)
    said = notes(events)
    e2e.expect(run.returncode == 0, "the crash file's replay: status %d\n%s" % (run.returncode, run.stderr[-3000:]))
    ended = [n for n in said if "the recording ends with" in n]
    e2e.expect(ended and "crash: signal %d during frame" % signal.SIGSEGV in ended[0] and "the frame before" in ended[0],
               "the replay did not stop at the crash: %s" % said[-3:])
    # Frame N crashed after it was stepped: the replay runs to N - 1, which sent all but what the
    # last frame sent (nothing, here: the runner was idle).
    e2e.expect(e2e.requests(events) == sent, "the replay sent %s, the session %s" % (e2e.requests(events), sent))


def register(tests):
    tests["record_replay"] = test_record_replay
    tests["record_crash"] = test_record_crash
