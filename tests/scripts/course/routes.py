"""Routes found by steer_level.py, one per level (make_level.py phases)."""

ROUTES = {1: [('wait', 30), ('fwd', 9), ('left', 1), ('fwd', 6), ('right', 2), ('fwd', 4), ('left', 1), ('fwd', 10),
     ('left', 1), ('fwd', 14), ('right', 2), ('fwd', 9), ('right', 2), ('fwd', 1), ('left', 1), ('fwd', 7),
     ('save',), ('right', 15), ('fwd', 1), ('left', 1), ('fwd', 7), ('right', 2), ('fwd', 7), ('right', 2),
     ('fwd', 5), ('right', 2), ('fwd', 7), ('right', 2), ('fwd', 7), ('left', 1), ('fwd', 6), ('right', 2),
     ('fwd', 6), ('right', 2), ('fwd', 8), ('save',), ('left', 12), ('fwd', 1), ('right', 2), ('fwd', 9),
     ('left', 1), ('fwd', 20), ('right', 2), ('fwd', 1), ('left', 1), ('fwd', 7), ('right', 2), ('fwd', 5),
     ('right', 2), ('fwd', 8), ('right', 2), ('fwd', 1), ('left', 1), ('fwd', 4), ('wait', 60)],
 3: [('wait', 30), ('fwd', 47), ('right', 4), ('fwd', 2), ('save',), ('fwd', 14), ('left', 1), ('fwd', 4),
     ('left', 1), ('fwd', 21), ('left', 1), ('fwd', 10), ('left', 2), ('fwd', 5), ('left', 1), ('fwd', 3),
     ('left', 1), ('fwd', 3), ('left', 2), ('fwd', 3), ('left', 1), ('fwd', 4), ('left', 1), ('save',),
     ('right', 4), ('fwd', 42), ('right', 2), ('fwd', 12), ('right', 2), ('fwd', 5), ('right', 2), ('fwd', 5),
     ('right', 2), ('fwd', 3), ('right', 3), ('fwd', 3), ('right', 4), ('fwd', 2), ('wait', 60)]}
