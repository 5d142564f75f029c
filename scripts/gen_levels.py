#!/usr/bin/env python3
"""Writes the level templates (Pindle/Levels/Level_<name>) and the formation grids they use
(Pindle/Levels/Grids/<Name>).

Each level is a wave script of main waves, each main wave a WaveCount of one to three
sub-waves: free flyers (a group alone, or several in a group container), formations (a grid,
its groups flying into the slots, a dance and a fall-out), one special wave per level (a rock
or gift shower or the golden bonus bird, with settings of its own) and, in the last main wave
of every third level, the boss event. The levels grow from six main waves in the first level of a zone
to nine in the sixth; speed, fire and hit points rise level by level.

Run from the repository root: scripts/gen_levels.py. The JSON and the grid texts it writes are
shipped; it checks what it writes (strength rising, kinds by zone, paths inside the play field)
and stops with a message when a rule is broken.
"""
import json
import random
from pathlib import Path

CONTENT = Path(__file__).resolve().parent.parent / "content"
LEVELS = CONTENT / "Pindle/Levels"

# Enemy record hit points by id (Data/Enemies); -1 is the zone's kind.
HP = {1: 3, 2: 5, 3: 8, 4: 12, 5: 25, 6: 18, 7: 10, 8: 40}
ZONE_KIND_HP = {1: 8, 2: 12, 3: 18}
# Ids a zone may use: zone 2 adds 4-5, zone 3 adds 6 and 8; 7 is the golden bonus group.
ZONE_IDS = {1: {1, 2, 3}, 2: {1, 2, 3, 4, 5}, 3: {1, 2, 3, 4, 5, 6, 8}}
ITEM_RULES = {1: [6, 10, 14, 18, 22], 2: [8, 12, 16, 20, 24], 3: [10, 14, 18, 22, 26]}
MAIN_WAVES = [6, 7, 7, 8, 8, 9]  # by level of the zone
FIELD_X, FIELD_Y = (-4.0, 4.0), (-6.0, 7.0)  # where paths may go

# The grids: rows of proposed enemy ids, 0 a hole. At most 7 cells a row.
GRIDS = {
    "Line": [[1, 2, 1, 3, 1, 2, 1]],
    "Vee": [[2, 0, 0, 0, 0, 0, 2],
            [0, 1, 0, 0, 0, 1, 0],
            [0, 0, 1, 0, 1, 0, 0],
            [0, 0, 0, 3, 0, 0, 0]],
    "Diamond": [[0, 0, 3, 0, 0],
                [0, 2, 1, 2, 0],
                [3, 1, 2, 1, 3],
                [0, 2, 1, 2, 0],
                [0, 0, 3, 0, 0]],
    "Arrow": [[0, 0, 1, 0, 0],
              [0, 0, 1, 0, 0],
              [2, 0, 1, 0, 2],
              [0, 2, 1, 2, 0],
              [0, 0, 3, 0, 0]],
    "Block": [[1, 1, 2, 2, 1, 1],
              [1, 0, 3, 3, 0, 1],
              [1, 1, 2, 2, 1, 1]],
    "Wall": [[2, 2, 2, 2, 2, 2],
             [1, 1, 1, 1, 1],
             [2, 2, 2, 2, 2, 2]],
    # The zone's own kind (-1) in a ring; from the third level of a zone.
    "Ring": [[0, -1, -1, -1, 0],
             [-1, 0, 2, 0, -1],
             [-1, 0, 2, 0, -1],
             [0, -1, -1, -1, 0]],
    # Zone 2 on: the heavy kinds in the corners of a fort.
    "Fort": [[5, 0, 4, 4, 0, 5],
             [4, 2, 1, 1, 2, 4],
             [0, 4, 2, 2, 4, 0]],
    # Zone 3: carriers under reapers.
    "Crown": [[6, 0, 6, 0, 6, 0, 6],
              [0, 3, 6, 3, 6, 3, 0],
              [0, 0, 8, 0, 8, 0, 0]],
}
GRID_ZONES = {"Fort": 2, "Crown": 3}  # first zone a grid may appear in
GRID_FROM_LEVEL = {"Ring": 3}         # first level of a zone it may appear in

DANCES = ["STAYANDJUMP", "TWOPARTX", "WAVEJUMP", "SWITCH", "AROUND", "MOVEX", "RANDOM", "TWOPARTY",
          "MOVEXY", "RANDOMSWITCH", "NOTMOVE"]
EASES = ["Linear", "InOutSine", "OutQuad", "InOutQuad", "OutCubic", "InOutBack"]


def mirror(points):
    return [[-x, y] for x, y in points]


# Free-flyer start paths; the first point is where the group stands (off screen).
FLYER_PATHS = {
    "S": [[-3.4, 5.4], [-1.4, 3.3], [1.6, 2.2], [0.6, 0.7], [-1.6, -0.3], [-0.6, -2.2], [1.8, -3.4],
          [3.6, -5.6]],
    "Loop": [[0.0, 6.5], [0.0, 3.0], [0.4, 1.3], [1.3, 0.8], [1.9, 1.8], [1.3, 2.9], [0.0, 3.2],
             [-1.3, 2.9], [-1.9, 1.8], [-1.3, 0.8], [-0.4, 1.3], [-1.2, 3.6], [-3.6, 6.0]],
    "Sweep": [[-4.0, 3.9], [-1.8, 2.4], [0.0, 1.9], [1.8, 2.4], [4.0, 3.9]],
    "Dive": [[3.8, 4.6], [1.5, 2.0], [-0.5, -1.4], [-1.2, -3.4], [-0.2, -4.3], [1.2, -3.1], [2.0, 0.5],
             [3.9, 2.6]],
    "Zig": [[-2.2, 6.0], [2.2, 3.6], [-2.2, 2.0], [2.2, 0.4], [-2.2, -1.2], [2.2, -2.8], [-2.2, -4.4],
            [0.0, -6.0]],
    "Arc": [[4.0, 2.2], [2.0, 3.5], [0.0, 3.9], [-2.0, 3.5], [-4.0, 2.2]],
    "Spiral": [[-3.9, 1.4], [-1.0, 2.6], [1.5, 1.6], [1.0, -0.5], [-1.0, -0.2], [-1.2, 1.8], [0.5, 3.6],
               [2.5, 4.6], [3.9, 6.2]],
    "Drop": [[1.3, 6.6], [1.3, 2.4], [0.0, 0.2], [-1.6, -1.8], [-1.6, -6.0]],
}
LINEAR_PATHS = {"Zig"}
YOYO_PATHS = {"Arc"}  # fly across and back

# Fly-in paths toward a formation; the slot is appended at play time.
ENTRIES = {
    "left": [[-3.8, 5.0], [-2.2, 3.4], [0.2, 0.6], [1.6, 1.0], [0.8, 1.9]],
    "right": mirror([[-3.8, 5.0], [-2.2, 3.4], [0.2, 0.6], [1.6, 1.0], [0.8, 1.9]]),
    "top": [[0.0, 6.6], [0.0, 4.8], [1.4, 3.6], [0.0, 3.0]],
    "sideL": [[-4.0, 1.0], [-2.0, 0.4], [-0.6, 1.2], [-1.4, 2.0]],
    "sideR": mirror([[-4.0, 1.0], [-2.0, 0.4], [-0.6, 1.2], [-1.4, 2.0]]),
    "loopL": [[-3.6, 6.4], [-1.0, 4.0], [0.8, 0.6], [-0.6, -0.4], [-1.6, 1.0]],
    "loopR": mirror([[-3.6, 6.4], [-1.0, 4.0], [0.8, 0.6], [-0.6, -0.4], [-1.6, 1.0]]),
}

# Fly-outs, written for the left half: the right half takes them flipped. From the slot.
FLYOUTS = [
    [[-1.6, 0.6], [-2.8, -1.6], [-1.4, -3.6], [-3.8, -5.8]],
    [[-2.4, 3.6], [-3.9, 5.6]],
    [[-0.8, -0.6], [0.4, -2.6], [-0.6, -4.2], [-2.6, -6.0]],
]

ROOTS = {"High": [0.0, 2.9], "Mid": [0.0, 2.3], "Top": [0.0, 3.4]}


def lerp(a, b, t):
    return a + (b - a) * t


def rounded(points):
    return [[round(x, 3), round(y, 3), 0] for x, y in points]


def check_points(where, points):
    for x, y in points:
        if not (FIELD_X[0] <= x <= FIELD_X[1] and FIELD_Y[0] <= y <= FIELD_Y[1]):
            raise SystemExit(f"{where}: point ({x}, {y}) outside the play field")


def slots_of(grid, root):
    """Slot positions and ids, as the formation computes them."""
    rows = GRIDS[grid]
    h = len(rows) + 1  # every row ends in "."; the last piece is empty
    out = []
    for r, row in enumerate(rows, start=1):
        w = len(row)
        for c, cell in enumerate(row, start=1):
            if cell == 0:
                continue
            out.append(((root[0] + ((w + 1) * 0.5 - c) * 0.75, root[1] - (r - h * 0.5) * 0.5), cell))
    return out


def grid_text(grid):
    return "\n".join(",".join(str(c) for c in row) + "." for row in GRIDS[grid]) + "\n"


class Level:
    """The numbers one level is built with."""

    def __init__(self, zone, number, name, rng):
        self.zone, self.number, self.name, self.rng = zone, number, name, rng
        # Progress through the game, 0 at 1-1, 1 at 3-6; the endless level sits at 1-2.
        step = (zone - 1) * 6 + number - 1
        self.t = step / 17.0
        self.hp_multi = zone if number >= 4 else 1
        self.strength = 0.0
        self.ids = set()
        self.dances, self.fallouts, self.grids = [], [], []
        self.formations = 0
        self.counter = 0
        self.script_path = "WaveScript"
        # The special waves draw from their own generator, so the other waves stay as they were.
        self.special_rng = random.Random(f"{name} special")
        self.wave_path = ""  # the main wave being written, for the formations' references

    def unique(self, base):
        self.counter += 1
        return f"{base}{self.counter}"

    # Difficulty by progress.
    def speed(self, extra=0.0):
        return round(min(lerp(2.5, 5.0, self.t) + extra, 5.0), 2)

    def shoot_percent(self):
        return int(round(lerp(30, 80, self.t)))

    def shoot_time(self):
        return round(lerp(1.5, 0.6, self.t), 2)

    def account(self, ids):
        for i in ids:
            self.ids.add(i)
            hp = ZONE_KIND_HP[self.zone] if i == -1 else HP[i]
            self.strength += hp * self.hp_multi

    def group_fields(self, ids, budget, speed):
        return {
            "enemieIdsOnWave": ids, "enemiesSameForWave": False, "overrideHP": True,
            "HPMultiValue": self.hp_multi, "maxBulletCanShoot": budget,
            "shootStartDelay": 1.5, "shootUpdateTime": self.shoot_time(), "shootPercent": self.shoot_percent(),
            "speedMove": speed, "rotationSpeed": 0.2,
        }

    def flyer(self, ids, path, delay=0.0, budget=3, turnaway=0, flip=False, offset_y=0.0, ease="Linear",
              spacing=0.7, speed_extra=0.0):
        points = [[x, y + offset_y] for x, y in (mirror(FLYER_PATHS[path]) if flip else FLYER_PATHS[path])]
        check_points(f"{self.name} {path}", points)
        self.account(ids)
        fields = self.group_fields(ids, budget, self.speed(speed_extra))
        fields["moveOffset"] = spacing
        fields["numOfTurnaway"] = turnaway
        start = {"delay": delay, "pathArray": rounded(points[1:]), "easeType": ease,
                 "pathType": "Linear" if path in LINEAR_PATHS else "CatmullRom"}
        if path in YOYO_PATHS:
            start.update({"loopValue": 2, "loopType": "Yoyo"})
        fields["startMoveNodesData"] = start
        return {"name": self.unique(f"Flyers_{path}_"), "transform": {"position": [round(points[0][0], 3), points[0][1]]},
                "components": [{"type": "EnemyMoveController", "fields": fields}]}

    def squad(self, groups):
        return {"name": self.unique("Squad"), "components": [{"type": "WaveContainManager"}], "children": groups}

    def formation(self, grid, dance, fallout, entries, root="High", chase_every=1):
        """A formation over `grid`: one group per entry path, each taking the slots of its share
        (the slots are dealt out in reading order), fly-outs for the left and right halves."""
        if grid in GRID_ZONES and self.zone < GRID_ZONES[grid]:
            raise SystemExit(f"{self.name}: grid {grid} is not for zone {self.zone}")
        if grid in GRID_FROM_LEVEL and self.number < GRID_FROM_LEVEL[grid]:
            raise SystemExit(f"{self.name}: grid {grid} comes later in the zone")
        self.formations += 1
        self.dances.append(dance)
        self.fallouts.append(fallout)
        self.grids.append(grid)
        name = self.unique(f"Formation_{grid}_")
        slots = slots_of(grid, ROOTS[root])
        n = len(slots)
        shares = [list(range(k, n, len(entries))) for k in range(len(entries))]
        groups, refs = [], []
        for k, (entry, share) in enumerate(zip(entries, shares)):
            points = ENTRIES[entry]
            check_points(f"{self.name} {entry}", points)
            ids = [slots[s][1] for s in share]
            self.account(ids)
            fields = self.group_fields(ids, -1, self.speed(1.0))
            fields.update({"moveOffset": 0.25, "houseAssetPosition": share,
                           "startMoveNodesData": {"delay": 0.4 * k, "pathArray": rounded(points[1:]),
                                                  "easeType": "OutQuad" if k % 2 else "Linear"}})
            group_name = f"Group{k + 1}"
            groups.append({"name": group_name, "transform": {"position": [points[0][0], points[0][1]]},
                           "components": [{"type": "EnemyMoveController", "fields": fields}]})
            refs.append({"ref": f"{self.script_path}/{self.wave_path}/{name}/{group_name}"})
        fields = {
            "mapRoot": {"ref": f"Roots/{root}"}, "StandData": f"Pindle/Levels/Grids/{grid}",
            "_MoveOnHouseRule": dance, "timeMove": round(lerp(2.2, 1.2, self.t), 2),
            "_MoveOnHouseEase": self.rng.choice(["Linear", "InOutSine", "InOutQuad"]),
            "canTakeDamOnFlyIn": self.number >= 2, "enemyMove": refs, "_FallOutMode": fallout,
        }
        if dance == "MOVEX":
            fields["MoveOn_StartOffset"] = [0.4, 0, 0]
        if dance == "MOVEXY":
            fields["MoveOn_StartOffset"] = [0.4, 0.3, 0]
            fields["MoveOn_EndOffset"] = [-0.4, -0.3, 0]
        left = [s for s, ((x, _), _) in enumerate(slots) if x > 0.01]   # cell 1 lies toward +x
        right = [s for s, ((x, _), _) in enumerate(slots) if x < -0.01]
        middle = [s for s, ((x, _), _) in enumerate(slots) if abs(x) <= 0.01]
        if fallout == "ByPath":
            # Most slots leave, in two or three flights; the rest hold and dance until shot down.
            shape = self.rng.randrange(len(FLYOUTS))
            delay = round(self.rng.uniform(2.0, 3.5), 2)
            flights = []
            for side, flip in ((right, False), (left, True)):
                leaving = [s for i, s in enumerate(side) if i % 3 != 2]
                path = FLYOUTS[shape]
                check_points(f"{self.name} fly-out", mirror(path) if flip else path)
                flights.append({"startPosID": leaving, "speedMove": self.speed(0.5),
                                "pathData": {"delay": delay, "pathArray": rounded(path), "flipX": flip,
                                             "easeType": self.rng.choice(["Linear", "InQuad", "InOutSine"]),
                                             "pathType": "Linear" if shape == 1 else "CatmullRom"}})
                delay += 1.0
            if middle:
                drop = [[0.0, -1.0], [0.8, -3.4], [0.0, -5.5]]
                check_points(f"{self.name} fly-out", [[x, y - 0.5] for x, y in drop])
                flights.append({"startPosID": middle, "speedMove": self.speed(0.5),
                                "pathData": {"delay": delay, "pathArray": rounded(drop), "offet": [0, -0.5, 0]}})
            fields["flyOuts"] = flights
        else:
            fields["chaseEase"] = self.rng.choice(["InOutSine", "InQuad", "OutCubic"])
            fields["flyOutsChase"] = [
                {"EnemyIndex": s, "DelayTime": round(1.0 + 0.6 * (i % 4), 2), "TimeMove": round(lerp(1.6, 1.0, self.t), 2)}
                for i, s in enumerate(range(0, n, chase_every))]
        return {"name": name, "components": [
            {"type": "EnemyHouseController", "fields": fields}, {"type": "WaveContainManager"}], "children": groups}

    def rock_shower(self, angle):
        rng = self.special_rng
        data = {"totalRock": rng.randrange(30, 61), "percentBigRock": rng.randrange(30, 71),
                "offsetRock": round(rng.uniform(0.1, 0.18), 2), "speedRock": self.speed(-0.5), "angleRock": angle}
        return {"name": self.unique("RockShower"), "components": [{"type": "WaveEvent", "fields": {
            "waveEvent": "CALLROCKATTACK", "overrideRockAttackData": True, "rockAttackData": data,
            "timeToNextAction": 1.0}}]}

    def gift_shower(self, angle):
        rng = self.special_rng
        data = {"totalGift": rng.randrange(10, 19), "offset": round(rng.uniform(0.3, 0.5), 2),
                "speed": self.speed(-0.8), "angle": angle}
        return {"name": self.unique("GiftShower"), "components": [{"type": "WaveEvent", "fields": {
            "waveEvent": "CALLGIFTATTACK", "overrideGiftAttackData": True, "giftAttackData": data,
            "timeToNextAction": 1.0}}]}

    def golden_bird(self, max_coin, max_time):
        return {"name": self.unique("GoldenBird"), "components": [{"type": "WaveEvent", "fields": {
            "waveEvent": "CALLGOLDBRACKLE", "PercentCanShowBonus": 100, "ShowBonus_maxCoin": max_coin,
            "ShowBonus_maxTime": max_time, "ShowBonus_SpeedMove": round(lerp(2.0, 3.0, self.t), 2),
            "timeToNextAction": 1.0}}]}

    def special(self, endless):
        """The level's special wave: rock showers in the first and fourth level of a zone (and in
        the endless level, since endless play keeps only rock showers), gift showers in the third
        and sixth, the golden bird in the second and fifth; angles and limits vary by zone."""
        z = self.zone - 1
        if endless:
            return self.rock_shower(-90)
        return {
            1: lambda: self.rock_shower([-90, -60, -120][z]),
            2: lambda: self.golden_bird(*[(20, 8), (30, 10), (0, 8)][z]),
            3: lambda: self.gift_shower([-60, -120, -90][z]),
            4: lambda: self.rock_shower([-120, -90, -60][z]),
            5: lambda: self.golden_bird(*[(40, 12), (20, 8), (50, 10)][z]),
            6: lambda: self.gift_shower([-90, -60, -120][z]),
        }[self.number]()

    def boss(self, kind):
        return {"name": "Boss", "components": [{"type": "WaveEvent", "fields": {
            "waveEvent": "CALLBOSSSTART", "bossType": kind, "delayShow": 1.0, "timeToNextAction": 2.0}}]}


def ids_for(pool, n, rng):
    return [rng.choice(pool) for _ in range(n)]


def build(zone, number, name, boss, endless=False, extra=0):
    rng = random.Random(f"{name}")
    lv = Level(zone, number, name, rng)
    main_count = 7 if endless else MAIN_WAVES[number - 1]
    # Kinds this level flies freely: the zone's own, heavier ones from its middle levels on.
    light = [1, 2, 3]
    heavy = {1: [3], 2: [4, 5, 4], 3: [6, 8, 6]}[zone]
    pool = light + (heavy if number >= 2 and zone > 1 else [])
    if number >= 3 and not endless:
        pool = pool + [-1]
    grids = ["Line", "Vee", "Diamond", "Arrow", "Block", "Wall"]
    if number >= 3 and not endless:
        grids.append("Ring")
    if zone >= 2 and not endless:
        grids.append("Fort")
    if zone >= 3:
        grids.append("Crown")
    # Deal the grids so each level starts somewhere else in the list.
    grid_order = grids[(number + zone) % len(grids):] + grids[:(number + zone) % len(grids)]
    size = 4 + number // 2 + (zone - 1) + extra  # enemies in a free group
    waves = []
    formation_waves = {1, 3, 5, 7} if main_count > 6 else {1, 3, 5}
    golden_level = {1: 2, 2: 4, 3: 5}[zone]
    # Dances and fall-outs run on through the game from level to level.
    index = (zone - 1) * 6 + number - 1 + (18 if endless else 0)

    def next_dance():
        return DANCES[(index * 2 + len(lv.dances)) % len(DANCES)]

    def next_fallout():
        return "ChasePlayer" if (index + len(lv.fallouts)) % 3 == 1 else "ByPath"

    def next_grid():
        return grid_order[lv.formations % len(grid_order)]

    for w in range(main_count):
        lv.wave_path = f"Wave{w + 1}"
        last = w == main_count - 1
        subs = []
        if last and boss:
            subs.append(lv.boss(boss))
            if boss:
                subs.append(lv.squad([lv.flyer(ids_for(pool, size, rng), "Sweep", 0.0, -1),
                                      lv.flyer(ids_for(pool, size, rng), "Sweep", 1.5, -1, flip=True)]))
        elif w == 0:
            # The opening: an S from the left, the mirrored S from the right after a while.
            first = [1] * size if zone == 1 else ids_for(light, size, rng)
            subs.append(lv.flyer(first, "S", 0.0, 3))
            if number == 1 and not endless:
                subs.append(lv.special(endless))
            subs.append(lv.squad([lv.flyer(ids_for(light, size, rng), "S", 0.0, -1, turnaway=2, flip=True),
                                  lv.flyer(ids_for(pool, size - 1, rng), "Zig", 3.0, 0)]))
        elif w in formation_waves:
            entries = [["left", "right"], ["loopL", "loopR", "top"], ["sideL", "sideR"], ["top", "left", "right"]][
                (w + number) % 4]
            root = ["High", "Mid", "Top"][(w + zone) % 3]
            subs.append(lv.formation(next_grid(), next_dance(), next_fallout(), entries, root,
                                     chase_every=1 if number < 4 else 2))
            if number >= 4 or w >= 5:
                subs.append(lv.squad([lv.flyer(ids_for(pool, size, rng), "Dive", 0.0, 2, flip=w % 2 == 0),
                                      lv.flyer(ids_for(pool, size, rng), "Spiral", 2.0, 2, flip=w % 2 == 1)]))
        else:
            path = ["Loop", "Sweep", "Dive", "Spiral", "Arc", "Drop", "Zig"][(w + number + zone) % 7]
            other = ["Arc", "Dive", "Spiral", "S", "Drop", "Loop", "Sweep"][(w + zone) % 7]
            ease = EASES[(w + number) % len(EASES)]
            subs.append(lv.squad([
                lv.flyer(ids_for(pool, size, rng), path, 0.0, -1, turnaway=1, ease=ease),
                lv.flyer(ids_for(pool, size, rng), path, 1.2, 3, flip=True, offset_y=0.3, ease=ease)]))
            if w == 4 and (number != 1 or endless):
                subs.append(lv.special(endless))
            subs.append(lv.flyer(ids_for(pool, size + 1, rng), other, 0.5, 4, turnaway=2,
                                 flip=(w + number) % 2 == 1, spacing=0.5))
            if not endless and number == golden_level and w == 2:
                # The zone's golden flight: quick, unarmed, worth chasing.
                subs.append(lv.flyer([7, 7, 7, 7], "Sweep", 0.5, 0, speed_extra=1.5, spacing=0.45))
        waves.append({"name": lv.wave_path, "components": [{"type": "WaveCount"}], "children": subs[:3]})
    template = {"kind": "template", "name": f"Level_{name}", "children": [
        {"name": "Roots", "children": [{"name": k, "transform": {"position": v}} for k, v in ROOTS.items()]},
        {"name": "WaveScript", "components": [
            {"type": "WaveSpawnManager", "fields": {"Item_Upgrade_Rule": ITEM_RULES[zone]}}],
         "children": waves}]}
    return template, lv


def main():
    (LEVELS / "Grids").mkdir(parents=True, exist_ok=True)
    for grid in GRIDS:
        (LEVELS / "Grids" / f"{grid}.txt").write_text(grid_text(grid))
    built = {}
    for zone in (1, 2, 3):
        for number in range(1, 7):
            name = f"{zone}-{number}"
            boss = {3: "MINIBOSS", 6: "BIGBOSS"}.get(number)
            # The weakest level that keeps the order: free groups grow until it is strong enough.
            need = max(built[f"{zone}-{number - 1}"][1].strength if number > 1 else 0.0,
                       built[f"{zone - 1}-{number}"][1].strength + 1 if zone > 1 else 0.0)
            for extra in range(6):
                built[name] = build(zone, number, name, boss, extra=extra)
                if built[name][1].strength >= need:
                    break
    built["Endless_Easy"] = build(1, 2, "Endless_Easy", None, endless=True)
    dances, fallouts, grids = set(), set(), set()
    for name, (template, lv) in built.items():
        (LEVELS / f"Level_{name}.json").write_text(json.dumps(template, indent=1) + "\n")
        dances.update(lv.dances)
        fallouts.update(lv.fallouts)
        grids.update(lv.grids)
        allowed = ZONE_IDS[lv.zone] | {7} | ({-1} if lv.number >= 3 and name != "Endless_Easy" else set())
        if not lv.ids <= allowed:
            raise SystemExit(f"{name}: ids {sorted(lv.ids - allowed)} do not belong to zone {lv.zone}")
        if lv.formations < 2:
            raise SystemExit(f"{name}: fewer than two formations")
        print(f"{name}: strength {lv.strength:.0f}, formations {lv.formations}, dances {lv.dances}")
    for zone in (1, 2, 3):
        for number in range(1, 7):
            here = built[f"{zone}-{number}"][1].strength
            if number > 1 and here < built[f"{zone}-{number - 1}"][1].strength:
                raise SystemExit(f"{zone}-{number} is weaker than the level before it")
            if zone > 1 and here <= built[f"{zone - 1}-{number}"][1].strength:
                raise SystemExit(f"{zone}-{number} is not stronger than {zone - 1}-{number}")
    if len(dances) != 11 or len(fallouts) != 2:
        raise SystemExit(f"dances {sorted(dances)} and fall-outs {sorted(fallouts)} do not cover them all")


if __name__ == "__main__":
    main()
