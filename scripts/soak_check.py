#!/usr/bin/env python3
"""Checks what one soak left behind (see scripts/soak).

    soak_check.py SENT_LOG SESSION_DIR...

SENT_LOG is ventrak-sim's --sent-log: one "LABEL HEX" line per answer it put on
the line, clean (before checksum faults and noise). Each SESSION_DIR is the
--data-dir of one `ventrak-cli record --engine --gas` run. Checks:

  * every diagnostic-log record is whole (the file is a whole number of
    records) and its data equal an answer the simulator sent;
  * the engine link reconnected by the connection rules: at most nine
    StartCommunication attempts per connection, a reconnection only after
    the fourth unanswered request since the last complete answer, and never
    before it;
  * the gas link negotiated its speed at most once per run: it resumed
    after each vanished port without a new negotiation.

Prints one summary line per check and "soak check: OK" or the failures; exit
status 1 when anything failed.
"""
import collections
import glob
import os
import re
import sys

ENGINE_START = "#81#10#F1#81#03"
ENGINE_STOP = "#81#10#F1#82#04"
ENGINE_EXT = "#82#10#F1#21#E1#85"
GAS_SPEED_ANSWER = re.compile(r"^\S+ < #82#F1#10#11#F[0-4]#[0-9A-F]{2}$")
LOST = re.compile(r"^\S+ Зв`язок з портом .* втрачено")

failures = []


def fail(text):
    failures.append(text)


def read_sent(path):
    engine, gas = [], []
    with open(path, encoding="ascii") as f:
        for line in f:
            label, _, hexed = line.strip().partition(" ")
            if not hexed:
                continue
            data = bytes.fromhex(hexed)
            (engine if label == "engine" else gas).append(data)
    return engine, gas


def records(path, size):
    data = open(path, "rb").read()
    if size <= 0 or len(data) % size:
        fail(f"{path}: {len(data)} bytes is no whole number of {size}-byte records")
        return []
    return [data[i:i + size] for i in range(0, len(data), size)]


def check_logs(session, engine_parts, gas_frames, sizes):
    """Returns the number of records checked."""
    engine_len, gas_part_len = sizes
    gas_parts = {g[4:-1] for g in gas_frames}
    checked = 0
    log_dir = os.path.join(session, "LOG")
    for path in sorted(glob.glob(os.path.join(log_dir, "*.logs*"))):
        size = engine_len + 2 + gas_part_len + 2
        for n, rec in enumerate(records(path, size)):
            checked += 1
            if rec[:engine_len] not in engine_parts:
                fail(f"{path}: record {n}: engine part is no answer the ECU sent")
            gas = rec[engine_len + 2:engine_len + 2 + gas_part_len]
            if gas not in gas_parts and gas != bytes(gas_part_len):
                fail(f"{path}: record {n}: gas part is no answer the controller sent")
            if rec[-1] != 0xFF:
                fail(f"{path}: record {n}: does not end in FF")
    for path in sorted(glob.glob(os.path.join(log_dir, "gbo_*.log[89]"))):
        size = gas_part_len + 5 + 2
        for n, rec in enumerate(records(path, size)):
            checked += 1
            if rec[:-2] not in gas_frames:
                fail(f"{path}: record {n}: no answer the controller sent")
            if rec[-1] != 0xFF:
                fail(f"{path}: record {n}: does not end in FF")
    for path in sorted(glob.glob(os.path.join(log_dir, "*.log[0-7]"))):
        size = engine_len + 2
        for n, rec in enumerate(records(path, size)):
            checked += 1
            if rec[:engine_len] not in engine_parts:
                fail(f"{path}: record {n}: no answer the ECU sent")
    return checked


def tech_lines(path):
    if not os.path.exists(path):
        return []
    raw = open(path, "rb").read()
    if raw and not raw.endswith(b"\r\n"):
        fail(f"{path}: last line not whole")
    return raw.decode("cp1251").split("\r\n")[:-1]


def check_engine_tech(session):
    """Returns (attempts, reconnections) of one run."""
    lines = tech_lines(os.path.join(session, "LOG", "LOG.TXT"))
    attempts = reconnections = 0
    run = 0              # attempts of the connection procedure in progress
    unanswered = 0       # requests since the last complete answer
    pending = False      # a request waits for its answer
    connected = False
    for i, line in enumerate(lines):
        if line.startswith(ENGINE_START + " || "):
            attempts += 1
            run += 1
            if run > 9:
                fail(f"LOG.TXT line {i + 1}: attempt {run} of one connection (nine at most)")
            reply = line.split(" || ", 1)[1]
            ok = len(reply) >= 27 and reply[24:27] == "#C1"
            if ok:
                run = 0
                connected = True
                unanswered = 0
                pending = False
            continue
        if f" > {ENGINE_EXT} < " in line:  # a complete answer, good or bad checksum
            unanswered = 0
            pending = False
            continue
        if line.endswith(" Запит на діагностику.") and f" > {ENGINE_EXT}" in line:
            if pending:
                unanswered += 1
                if unanswered >= 4:
                    fail(f"LOG.TXT line {i + 1}: a request after the fourth unanswered one (no reconnection)")
            pending = True
            continue
        if line.endswith(" StopCommunic"):
            if pending:
                unanswered += 1
            # The next line that is not a note on the modem lines (a
            # pseudo-terminal has none) is the first attempt of a reconnection.
            after = [l for l in lines[i + 1:i + 4] if " DTR: " not in l]
            followed = bool(after) and after[0].startswith(ENGINE_START + " || ")
            if followed:
                reconnections += 1
                if unanswered != 4:
                    fail(f"LOG.TXT line {i + 1}: reconnection after {unanswered} unanswered requests (the fourth)")
            connected = False
            pending = False
            unanswered = 0
            continue
        if LOST.match(line):
            connected = False
            pending = False
            unanswered = 0
            run = 0
            continue
    return attempts, reconnections


def check_gas_tech(session):
    """Returns (speed answers, vanished ports) of one run."""
    lines = tech_lines(os.path.join(session, "LOG", "LOG_GAZ.TXT"))
    speeds = sum(1 for l in lines if GAS_SPEED_ANSWER.match(l))
    lost = sum(1 for l in lines if LOST.match(l))
    if speeds > 1:
        fail(f"{session}: the gas speed was negotiated {speeds} times in one run")
    return speeds, lost


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    engine_sent, gas_sent = read_sent(argv[1])
    ext = [a for a in engine_sent if len(a) > 7 and a[4] == 0x61 and a[5] == 0xE1]
    gas_diag = [g for g in gas_sent if len(g) > 5 and g[3] == 0x21]
    if not ext or not gas_diag:
        fail("the simulator sent no diagnostic answers")
        print("\n".join(failures))
        return 1
    engine_len = collections.Counter(len(a) - 7 for a in ext).most_common(1)[0][0]
    gas_len = collections.Counter(len(g) - 5 for g in gas_diag).most_common(1)[0][0]
    engine_parts = {a[6:-1] for a in ext}
    gas_frames = set(gas_diag)

    checked = attempts = reconnections = speeds = gas_lost = 0
    for session in argv[2:]:
        checked += check_logs(session, engine_parts, gas_frames, (engine_len, gas_len))
        a, r = check_engine_tech(session)
        attempts += a
        reconnections += r
        s, l = check_gas_tech(session)
        speeds += s
        gas_lost += l
    print(f"records checked: {checked} (each whole and equal to an answer sent; "
          f"{len(engine_sent)} engine and {len(gas_sent)} gas answers sent)")
    print(f"engine: {attempts} StartCommunication attempts, {reconnections} automatic reconnections "
          f"(each after the fourth unanswered request)")
    print(f"gas: {speeds} speed negotiations in {len(argv) - 2} runs (one each at most), "
          f"{gas_lost} losses of the open port noted in LOG_GAZ.TXT")
    if checked == 0:
        fail("no records to check")
    if failures:
        print("\n".join(failures[:50]))
        if len(failures) > 50:
            print(f"... and {len(failures) - 50} more")
        print("soak check: FAILED")
        return 1
    print("soak check: OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
