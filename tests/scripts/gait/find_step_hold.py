#!/usr/bin/env python3
"""Looks for a held chord that stands a chair on the Sandbox step, by running
the headless game: from each start it holds the chord for each length, then
keeps the first key (an ability) alone a while and lets go, and reports the
holds after which every foot stands on the step's top with the seat upright.
Each one found is then played eight times more with every phase ±25 %, the
way a player's timing wobbles.

    python3 tests/scripts/gait/find_step_hold.py BUILD/app/tetrapod 6 \\
        --starts=-5.5,2.75 --chords hqr,gsd --holds 150:350:10 --after 120

The child chair's step script (step_6.console) is one such hold: its tumble
is chaotic, so a change to the physics can move it, and this finds the next.
Found holds go into make_gait.py's STEP_RHYTHMS.
"""
import argparse
import json
import os
import random
import subprocess
import tempfile
from multiprocessing import Pool

STEP_LO, STEP_HI, STEP_TOP = (-6.5, 3.0), (-4.5, 5.0), 0.12
KEY = "<Keyboard>/{}"


def script(chair, start, chord, hold, after, wobble):
    j = (lambda n: n) if wobble is None else (lambda n: max(1, round(n * wobble.uniform(0.75, 1.25))))
    lines = ["load Sandbox", f"chair {chair}", f"set SandboxChair Transform position {start[0]},0,{start[1]}",
             f"frames {j(30)}"]
    lines += [f"press {KEY.format(k)}" for k in chord] + [f"frames {j(hold)}"]
    lines += [f"release {KEY.format(k)}" for k in chord[1:]] + [f"frames {j(after)}", f"release {KEY.format(chord[0])}"]
    lines += [f"frames {j(60)}"] + [f"get SandboxChair/Rig/Leg{k}Lower/Foot Transform position" for k in range(4)]
    return lines + ["get SandboxChair/Rig/Seat Transform rotation"]


def stands(binary, lines):
    with tempfile.NamedTemporaryFile("w", suffix=".console", delete=False) as f:
        f.write("\n".join(lines) + "\n")
    try:
        out = subprocess.run([binary, "--headless", "--quiet", "--script", f.name, "--events", "-"],
                             capture_output=True, text=True, timeout=120).stdout
    finally:
        os.unlink(f.name)
    values = [json.loads(line)["value"] for line in out.splitlines() if '"event":"value"' in line]
    if len(values) != 5:
        return False
    feet = [[float(v) for v in p.split(",")] for p in values[:4]]
    x, _, z, _ = [float(v) for v in values[4].split(",")]
    upright = 1 - 2 * (x * x + z * z)  # the seat's up . world up
    return upright > 0.8 and all(STEP_LO[0] < p[0] < STEP_HI[0] and STEP_LO[1] < p[2] < STEP_HI[1] and
                                 p[1] > STEP_TOP - 0.03 for p in feet)


def trial(job):
    binary, chair, start, chord, hold, after = job
    if not stands(binary, script(chair, start, chord, hold, after, None)):
        return None
    wobbly = sum(stands(binary, script(chair, start, chord, hold, after, random.Random(s))) for s in range(8))
    return start, chord, hold, wobbly


def main():
    a = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    a.add_argument("binary")
    a.add_argument("chair", type=int)
    a.add_argument("--starts", required=True, help="seat x,z;x,z;... on the ground, facing +z")
    a.add_argument("--chords", required=True, help="comma-separated key chords, the first key kept on after")
    a.add_argument("--holds", default="60:460:10", help="first:last:step frames")
    a.add_argument("--after", type=int, default=120, help="frames the first key stays held")
    o = a.parse_args()
    starts = [tuple(float(v) for v in s.split(",")) for s in o.starts.split(";")]
    first, last, step = (int(v) for v in o.holds.split(":"))
    jobs = [(o.binary, o.chair, s, c, h, o.after) for s in starts for c in o.chords.split(",")
            for h in range(first, last, step)]
    with Pool(4) as pool:  # the machine is shared: four games at a time
        for found in pool.imap(trial, jobs):
            if found:
                print("start %s, %s held %d frames: on the step; with a player's timing %d of 8" % found)


if __name__ == "__main__":
    main()
