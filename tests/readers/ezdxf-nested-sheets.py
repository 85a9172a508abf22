"""Test-only check of nested Part Library sheets, independent of Kerfwise's own geometry: reads
each sheet's DXF with ezdxf (audited strictly), cuts its entities into copies in file order (each
stored drawing gives as many entities as ezdxf reads in it), rebuilds each copy's outline with
shapely (curves flattened by ezdxf, the largest face of the linework) and checks that every copy
lies inside its sheet less the trim, keeps the spacing from every other copy, and is the stored
drawing turned and moved as the answer says. Prints {"problems": [...], "copies": n} as JSON.

Input: a JSON file naming the stored drawings by library key, the tolerance, the spacing and
the sheets with their answers' copies."""
import json
import sys

import ezdxf

ezdxf.options.use_matplotlib = False
from ezdxf import bbox, path
from shapely import affinity
from shapely.geometry import LineString, Polygon, box
from shapely.ops import polygonize, unary_union

spec = json.load(open(sys.argv[1]))
tolerance = spec["tolerance"]
spacing = spec["spacing"]
problems = []


def snapped(point, ends):
    """The end already met within a hair of this one (written coordinates are rounded), or it."""
    for end in ends:
        if abs(end[0] - point[0]) <= 1e-4 and abs(end[1] - point[1]) <= 1e-4:
            return end
    ends.append(point)
    return point


def outline(entities):
    """The outer outline of the linework, filled; the box of everything when nothing closes."""
    lines = []
    ends = []
    for e in entities:
        if e.dxftype() in ("TEXT", "MTEXT", "POINT"):
            continue
        try:
            points = [(v.x, v.y) for v in path.make_path(e).flattening(tolerance / 4)]
        except (TypeError, ValueError):
            continue
        if len(points) >= 2:
            points[0] = snapped(points[0], ends)
            points[-1] = snapped(points[-1], ends)
            lines.append(LineString(points))
    faces = list(polygonize(unary_union(lines))) if lines else []
    if faces:
        return Polygon(max(faces, key=lambda f: Polygon(f.exterior).area).exterior)
    extents = bbox.extents(entities, fast=False)
    return box(extents.extmin.x, extents.extmin.y, extents.extmax.x, extents.extmax.y)


sources = {}
for key, file_name in spec["sources"].items():
    entities = list(ezdxf.readfile(file_name).modelspace())
    sources[key] = (len(entities), outline(entities))

copies = 0
for sheet_file in spec["files"]:
    name = sheet_file["path"]
    doc = ezdxf.readfile(name)
    auditor = doc.audit()
    problems += [f"{name}: {e.message}" for e in auditor.errors]
    problems += [f"{name}: fixed {f.message}" for f in auditor.fixes]
    entities = list(doc.modelspace())
    outline_lines = [e for e in entities if e.dxf.layer == "SHEET"]
    parts = [e for e in entities if e.dxf.layer != "SHEET"]
    sheet = sheet_file["sheet"]
    width, length, margin = sheet["width"], sheet["length"], sheet["margin"]
    drawn = unary_union([LineString([(e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)]) for e in outline_lines])
    if len(outline_lines) != 4 or abs(drawn.length - 2 * (width + length)) > 1e-6 or \
            drawn.bounds != (0.0, 0.0, float(width), float(length)):
        problems.append(f"{name}: the sheet's outline is not a {width} x {length} rectangle")
    usable = box(margin - tolerance, margin - tolerance,
                 width - margin + tolerance, length - margin + tolerance)
    placed = []
    at = 0
    for copy in sheet_file["copies"]:
        count, source = sources[copy["libraryKey"]]
        shape = outline(parts[at:at + count])
        at += count
        expected = affinity.translate(
            affinity.rotate(source, copy["rotation"], origin=(0, 0)), copy["x"], copy["y"])
        where = f"{name}: copy {len(placed) + 1} ({copy['libraryKey']})"
        if shape.hausdorff_distance(expected) > 2 * tolerance:
            problems.append(f"{where} is not where the answer places it")
        if not shape.within(usable):
            problems.append(f"{where} reaches into the trim or off the sheet")
        placed.append((where, shape))
    if at != len(parts):
        problems.append(f"{name}: {len(parts) - at} entities belong to no copy")
    for i, (where, shape) in enumerate(placed):
        for other_where, other in placed[i + 1:]:
            gap = shape.distance(other)
            if gap < spacing - 2 * tolerance:
                problems.append(f"{where} and {other_where} are {gap:.4f} apart")
    copies += len(placed)

print(json.dumps({"problems": problems, "copies": copies}))
