#!/usr/bin/env python3
"""Finds a route for a course level by steering the chair in the headless
game, and prints it as a route for make_level.py.

    python3 tests/scripts/course/steer_level.py BUILD/app/tetrapod LEVEL
                          # writes the route into routes.py

The game runs on standard input; after every cycle of the gait the seat's
position and heading are asked for, and the next cycle turns towards the
next waypoint or walks on. The inputs sent are exactly those make_level.py
writes for the printed route, and the asking changes nothing, so the route
replays the same walk (physics is deterministic for a build). The waypoints
of each level are in WAYPOINTS; the printed route goes into make_level.py's
routes (routes.py), and make_level.py writes the proof script from there.
"""
import json
import math
import os
import pprint
import subprocess
import sys

import make_level
import routes

# level: (seat object path, waypoints)
#   ("to", x, z, reach[, band])
#                         steer to within `reach` metres of (x, z), turning
#                         whenever the heading is more than `band` degrees off
#   ("face", degrees)     turn on the spot until facing this way (0: +z, 90: +x)
#   ("save",) / ("wait", F) / ("fwd", N) ...: a make_level phase as it is
WAYPOINTS = {
    1: ("ChildChair/Rig/Seat", [
        ("wait", 30), ("to", 0, 6.6, 0.25), ("save",), ("face", 90), ("to", 6.1, 6.75, 0.25), ("save",),
        ("face", 0), ("to", 6.25, 13.2, 0.3), ("wait", 60),
    ]),
    3: ("LeisureChair/Rig/Seat", [
        ("wait", 30), ("to", 0, 5.4, 0.2), ("save",), ("to", 0, 11.0, 0.25), ("save",), ("to", 0, 20.4, 0.3),
        ("wait", 60),
    ]),
    4: ("LeisureChair/Rig/Seat", [
        ("wait", 30), ("to", 0.35, 5.6, 0.2), ("save",), ("to", 0.7, 7.4, 0.2), ("to", 0.7, 10.0, 0.2), ("save",),
        ("to", 0.1, 10.7, 0.25), ("face", 0), ("to", 0, 15.5, 0.3), ("wait", 60),
    ]),
    5: ("LeisureChair/Rig/Seat", [
        ("wait", 30), ("to", 0, 7.5, 0.2, 2), ("save",), ("to", 0, 13.5, 0.2, 2), ("save",), ("to", 0, 19.8, 0.3, 2),
        ("wait", 60),
    ]),
}

TURN_BAND = 6   # degrees off the bearing before a cycle turns instead of walking
FACE_BAND = 4


class Game:
    def __init__(self, binary, level, chair):
        self.p = subprocess.Popen([binary, "--headless", "--quiet", "--scene", "Levels", "--level", str(level),
                                   "--chair", str(chair), "--events", "-"],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(self, lines):
        for line in lines:
            self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def get(self, path, component, field):
        self.send([f"get {path} {component} {field}"])
        for line in self.p.stdout:
            e = json.loads(line)
            if e["event"] == "value":
                return e["value"]
            if e["event"] == "error":
                raise RuntimeError(e["message"])
        raise RuntimeError("the game ended")

    def close(self):
        self.send(["quit"])
        self.p.wait(timeout=30)


def vec(text):
    return [float(v) for v in text.split(",")]


def angle_diff(a, b):
    return (a - b + 180) % 360 - 180


class Steer:
    def __init__(self, game, seat, fpp):
        self.game, self.seat, self.fpp = game, seat, fpp
        self.script = make_level.Script()
        self.route = []

    def run(self, step):
        before = len(self.script.lines)
        self.script.phase(step, self.fpp)
        self.game.send(self.script.lines[before:])
        if self.route and self.route[-1][0] == step[0] and step[0] in make_level.KEYS:
            self.route[-1] = (step[0], self.route[-1][1] + step[1])
        else:
            self.route.append(step)

    def where(self):
        p = vec(self.game.get(self.seat, "Transform", "position"))
        yaw = vec(self.game.get(self.seat, "Transform", "eulerAngles"))[1]
        return p[0], p[2], yaw

    def to(self, x, z, reach, band=TURN_BAND, limit=400):
        for n in range(limit):
            px, pz, yaw = self.where()
            if os.environ.get("STEER_VERBOSE") and n % 10 == 0:
                print(f"#   {n}: {px:.2f} {pz:.2f} {yaw:.0f}", file=sys.stderr)
            if math.hypot(x - px, z - pz) < reach:
                return
            bearing = math.degrees(math.atan2(x - px, z - pz))
            off = angle_diff(bearing, yaw)
            if off > band:
                self.run(("right", 1))
            elif off < -band:
                self.run(("left", 1))
            else:
                self.run(("fwd", 1))
        raise RuntimeError(f"did not reach {x}, {z}: at {self.where()}")

    def face(self, degrees, limit=200):
        for _ in range(limit):
            off = angle_diff(degrees, self.where()[2])
            if abs(off) < FACE_BAND:
                return
            self.run(("right" if off > 0 else "left", 1))
        raise RuntimeError(f"did not turn to {degrees}")


def main(argv):
    binary, level = argv[0], int(argv[1])
    chair, fpp, _, _ = make_level.LEVELS[level]
    seat, waypoints = WAYPOINTS[level]
    game = Game(binary, level, chair)
    s = Steer(game, seat, fpp)
    try:
        for w in waypoints:
            if w[0] == "to":
                s.to(*w[1:])
            elif w[0] == "face":
                s.face(w[1])
            else:
                s.run(w)
            print(f"# after {w}: {s.where()}", file=sys.stderr)
    finally:
        game.close()
    found = dict(routes.ROUTES)
    found[level] = s.route
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "routes.py"), "w") as f:
        f.write('"""Routes found by steer_level.py, one per level (make_level.py phases)."""\n\n')
        f.write("ROUTES = " + pprint.pformat(found, width=110, compact=True) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
