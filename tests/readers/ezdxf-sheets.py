"""Test-only reader: loads sheet-layout DXFs strictly with ezdxf and prints, as JSON, per file
the sheet outline's box, each piece outline's box and the texts, in either DXF form: outlines
as closed POLYLINEs, or as LINEs four to a rectangle."""
import json
import sys

import ezdxf

# Text boxes measured with ezdxf's own font metrics, whether or not matplotlib is installed,
# so what a test reads does not depend on the machine's Python packages.
ezdxf.options.use_matplotlib = False


def box(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return [min(xs), min(ys), max(xs), max(ys)]


def read(path):
    doc = ezdxf.readfile(path)
    outlines = {"SHEET": [], "CUT": []}
    pending = {"SHEET": [], "CUT": []}
    texts = []
    for e in doc.modelspace():
        kind = e.dxftype()
        layer = e.dxf.layer
        if kind == "POLYLINE" and layer in outlines:
            outlines[layer].append(box([(v.dxf.location.x, v.dxf.location.y) for v in e.vertices]))
        elif kind == "LINE" and layer in outlines:
            pending[layer] += [(e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)]
            if len(pending[layer]) == 8:
                outlines[layer].append(box(pending[layer]))
                pending[layer] = []
        elif kind == "TEXT":
            texts.append(e.dxf.text)
    return {
        "problems": [str(e.message) for e in doc.audit().errors],
        "sheets": outlines["SHEET"],
        "pieces": outlines["CUT"],
        "texts": texts,
    }


print(json.dumps({path: read(path) for path in sys.argv[1:]}))
