"""Test-only reader: loads DXF files strictly with ezdxf, audits them and prints, as JSON, what
it understood of each, so tests can compare an independent reader's view with what we drew."""
import json
import sys

import ezdxf

# Text boxes measured with ezdxf's own font metrics, whether or not matplotlib is installed,
# so what a test reads does not depend on the machine's Python packages.
ezdxf.options.use_matplotlib = False


def read(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    msp = doc.modelspace()
    # In file order, so a text can be matched with the outline drawn just before it.
    entities = []
    for e in msp:
        if e.dxftype() == "POLYLINE":
            points = [[round(v.dxf.location.x, 4), round(v.dxf.location.y, 4)] for v in e.vertices]
            entities.append(
                {"kind": "POLYLINE", "layer": e.dxf.layer, "closed": e.is_closed, "points": points}
            )
        elif e.dxftype() == "TEXT":
            entities.append(
                {
                    "kind": "TEXT",
                    "layer": e.dxf.layer,
                    "raw": e.dxf.text,
                    "plain": e.plain_text(),
                    "x": round(e.dxf.insert.x, 4),
                    "y": round(e.dxf.insert.y, 4),
                    "height": round(e.dxf.height, 4),
                    "rotation": round(e.dxf.rotation, 4),
                }
            )
    return {
        "version": doc.dxfversion,
        "insunits": doc.header.get("$INSUNITS"),
        "measurement": doc.header.get("$MEASUREMENT"),
        "layers": {layer.dxf.name: layer.dxf.color for layer in doc.layers},
        "problems": [str(e.message) for e in auditor.errors] + [str(f.message) for f in auditor.fixes],
        "types": sorted({e.dxftype() for e in msp}),
        "entities": entities,
    }


print(json.dumps({path: read(path) for path in sys.argv[1:]}))
