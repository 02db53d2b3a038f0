#!/usr/bin/env python3
"""Writes the course levels' proof scripts from short route descriptions.

    python3 tests/scripts/course/make_level.py          # rewrites level_N.console
    python3 tests/scripts/course/make_level.py 3        # only level 3
    python3 tests/scripts/course/make_level.py 3 --trace SEAT
                                                        # level 3 to stdout, the seat's
                                                        # position asked after every phase

A route is a list of phases, played in order:

    ("fwd", N)     N cycles of the diagonal forward gait: q+e, then w+r
    ("back", N)    N cycles backwards: a+d, then s+f
    ("left", N)    N cycles turning left: a+e, then s+r
    ("right", N)   N cycles turning right: q+d, then w+f
    ("g", F)       hold the first ability key F frames (the child chair turns left)
    ("h", F)       hold the second ability key F frames (it turns right)
    ("wait", F)    let go of everything for F frames
    ("save",)      let go, settle, press the save-point key (also: on to the next level)

Each level has its chair and its frames per pose. Physics is deterministic
for a build, so a route is tuned by running the game headless on the script
with --trace and reading where the seat is after each phase (TRACE_MORE="A B"
asks for the positions of objects A and B too).
"""
import os
import sys

import routes

HERE = os.path.dirname(os.path.abspath(__file__))

KEYS = {
    "fwd": (["q", "e"], ["w", "r"]),
    "back": (["a", "d"], ["s", "f"]),
    "left": (["a", "e"], ["s", "r"]),
    "right": (["q", "d"], ["w", "f"]),
}
SAVE_KEY = "<Keyboard>/space"
SETTLE = 40  # frames standing still before a save, so every foot is down

# level: (chair type, frames per pose, what the route does, route); a route of
# None is the one steer_level.py found (routes.py).
LEVELS = {
    0: (5, 12, "Straight along the walk, saving at both save points.", [
        ("wait", 30), ("fwd", 35), ("save",), ("fwd", 35), ("save",), ("fwd", 35), ("wait", 60),
    ]),
    2: (5, 12, "Save, push the plank and the stones before it into their pits, saving on the way.", [
        ("wait", 30), ("fwd", 9), ("save",), ("fwd", 22), ("save",), ("fwd", 32), ("wait", 200),
    ]),
    3: (5, 12, "Over two low steps, up the ramp to the terrace, down the other side and over the last step.",
        None),
    4: (5, 12, "Over the wide plank, the offset one and the narrow one, saving on the ledges between.", None),
    5: (5, 12, "Along the wide beam, the narrow one and the two rails, saving on the platforms between.", None),
    1: (6, 12, "Up the first path, right round the corner, along, left round the next, on to the goal.", None),
    6: (5, 12, "Onto the ferry while it stands at the quay, ride it, the pier's save point, then the side "
               "ferry to the landing. Waits are timed on the ferries' 10 s stops.", [
        ("wait", 30), ("fwd", 28), ("save",), ("fwd", 8), ("wait", 490), ("fwd", 17), ("wait", 612),
        ("fwd", 10), ("right", 6), ("fwd", 32), ("save",), ("right", 4), ("fwd", 20), ("wait", 635),
        ("fwd", 34), ("wait", 60),
    ]),
    7: (5, 12, "Onto the lift while it stands at the bottom, up to the bench and its save point, over the "
               "sliding bridge in its second stop, onto the other lift at the top and down to the yard.", [
        ("wait", 30), ("fwd", 18), ("save",), ("wait", 200), ("fwd", 25), ("wait", 200), ("fwd", 57), ("save",),
        ("fwd", 13), ("wait", 1308), ("fwd", 43), ("wait", 436), ("fwd", 16), ("wait", 540), ("fwd", 40),
        ("wait", 60),
    ]),
    8: (5, 12, "Over the first tilting bridge in its first flat spell, the save point beyond it, a little right "
               "to hold the line, through the gate in its second opening and over the second bridge while flat.", [
        ("wait", 30), ("fwd", 20), ("save",), ("fwd", 10), ("wait", 155), ("fwd", 34), ("save",),
        ("right", 5), ("fwd", 15), ("wait", 200), ("fwd", 36), ("wait", 60), ("fwd", 44), ("wait", 60),
    ]),
    9: (5, 12, "Straight through the ball pen to its far save point, then shove the crates ahead onto the goal.", [
        ("wait", 30), ("fwd", 20), ("save",), ("fwd", 75), ("save",), ("fwd", 75), ("wait", 60),
    ]),
    10: (5, 12, "The ferry as on level 6, the lock's save point, the tilting bridge in its third flat spell, a little "
                "right at the lift, on while it stands at the bottom, up, and the crates shoved along the wharf.", [
        ("wait", 30), ("fwd", 28), ("save",), ("fwd", 8), ("wait", 490), ("fwd", 17), ("wait", 612),
        ("fwd", 10), ("right", 6), ("fwd", 30), ("save",), ("fwd", 8), ("wait", 504), ("fwd", 52),
        ("wait", 552), ("right", 4), ("fwd", 14), ("wait", 414), ("fwd", 60), ("wait", 60),
    ]),
    11: (5, 12, "Up the ramp and along the beam without saving, the corner's save point, a quarter turn right, "
                "the ferry in its fourth stop, the dock's save point, the lift at the top and the crates to the goal.", [
        ("wait", 30), ("fwd", 17), ("wait", 61), ("fwd", 117), ("save",), ("right", 69), ("fwd", 38),
        ("wait", 624), ("fwd", 24), ("save",), ("fwd", 30), ("wait", 432), ("fwd", 60), ("wait", 60),
    ]),
}


def key(k):
    return f"<Keyboard>/{k}"


class Script:
    def __init__(self, trace=None):
        self.lines = []
        self.held = set()
        self.trace = trace

    def hold(self, keys):
        for k in sorted(self.held - set(keys)):
            self.lines.append(f"release {key(k)}")
        for k in keys:
            if k not in self.held:
                self.lines.append(f"press {key(k)}")
        self.held = set(keys)

    def frames(self, n):
        self.lines.append(f"frames {n}")

    def phase(self, step, fpp):
        what = step[0]
        if what in KEYS:
            a, b = KEYS[what]
            for _ in range(step[1]):
                self.hold(a)
                self.frames(fpp)
                self.hold(b)
                self.frames(fpp)
        elif what in ("g", "h"):
            self.hold([what])
            self.frames(step[1])
        elif what == "wait":
            self.hold([])
            self.frames(step[1])
        elif what == "save":
            self.hold([])
            self.frames(SETTLE)
            self.lines.append(f"tap {SAVE_KEY}")
            self.frames(20)
        else:
            raise ValueError(f"unknown phase {step!r}")
        if self.trace:
            self.lines.append(f"echo after {step!r}")
            self.lines.append(f"get {self.trace} Transform position")
            self.lines.append("get LevelControl LevelControl savepointleft")
            self.lines.append("get LevelControl LevelControl ended")
            for path in os.environ.get("TRACE_MORE", "").split():
                self.lines.append(f"get {path} Transform position")


def script(level, trace=None):
    chair, fpp, about, route = LEVELS[level]
    if route is None:
        route = routes.ROUTES[level]
    s = Script(trace)
    s.lines = [f"# chair {chair}", f"# Level {level}: {about}",
               f"# Chair type {chair}, {fpp} frames a pose. Generated by make_level.py."]
    for step in route:
        s.phase(step, fpp)
    s.hold([])
    return "\n".join(s.lines) + "\n"


def main(argv):
    trace = None
    if "--trace" in argv:
        i = argv.index("--trace")
        trace = argv[i + 1]
        del argv[i:i + 2]
    levels = [int(a) for a in argv] or sorted(LEVELS)
    for level in levels:
        text = script(level, trace)
        if trace:
            sys.stdout.write(text)
            continue
        with open(os.path.join(HERE, f"level_{level}.console"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main(sys.argv[1:])
