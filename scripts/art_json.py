"""What the content generators share: the content folder, writing a JSON asset into it, and
the vector art's outline and gradient records."""
import json
from pathlib import Path

CONTENT = Path(__file__).resolve().parent.parent / "content"


def write(path, data):
    target = CONTENT / path
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(json.dumps(data, indent=2) + "\n")


def outline(colour, width=2):
    return {"color": colour, "width": width}


def linear(x0, y0, x1, y1, stops):
    return {"linear": {"from": [x0, y0], "to": [x1, y1], "stops": stops}}


def radial(cx, cy, r, stops):
    return {"radial": {"center": [cx, cy], "radius": r, "stops": stops}}
