"""Test-only reader: loads one Part Library job DXF strictly with ezdxf, audits it and prints,
as JSON, its version, units, declared and measured extents, linetypes, layers and the entities
as ezdxf understood them."""
import json
import sys

import ezdxf

# Text boxes measured with ezdxf's own font metrics, whether or not matplotlib is installed,
# so what a test reads does not depend on the machine's Python packages.
ezdxf.options.use_matplotlib = False
from ezdxf import bbox

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
entities = []
for e in doc.modelspace():
    entity = {"type": e.dxftype(), "layer": e.dxf.layer}
    if e.dxftype() == "LWPOLYLINE":
        entity["closed"] = e.closed
    if e.dxftype() == "SPLINE":
        entity["degree"] = e.dxf.degree
    if e.dxftype() in ("TEXT", "MTEXT"):
        entity["style"] = e.dxf.style
        entity["insert"] = [round(e.dxf.insert.x, 6), round(e.dxf.insert.y, 6)]
    if e.dxf.hasattr("linetype"):
        entity["linetype"] = e.dxf.linetype
    entities.append(entity)
box = bbox.extents(doc.modelspace(), fast=False)


def point(name):
    value = doc.header.get(name)
    return None if value is None else [round(value[0], 6), round(value[1], 6)]

print(
    json.dumps(
        {
            "version": doc.dxfversion,
            "insunits": doc.header.get("$INSUNITS"),
            "measurement": doc.header.get("$MEASUREMENT"),
            "extmin": point("$EXTMIN"),
            "extmax": point("$EXTMAX"),
            "measured": [[round(box.extmin.x, 6), round(box.extmin.y, 6)],
                         [round(box.extmax.x, 6), round(box.extmax.y, 6)]],
            "linetypes": sorted(lt.dxf.name for lt in doc.linetypes),
            "layers": {layer.dxf.name: layer.dxf.color for layer in doc.layers},
            "problems": [str(e.message) for e in auditor.errors]
            + [str(f.message) for f in auditor.fixes],
            "entities": entities,
        }
    )
)
