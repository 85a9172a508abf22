"""Test-only reader: loads one Part Library job DXF strictly with ezdxf, audits it and prints,
as JSON, its version, units, layers and the entities as ezdxf understood them."""
import json
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
entities = []
for e in doc.modelspace():
    entity = {"type": e.dxftype(), "layer": e.dxf.layer}
    if e.dxftype() == "LWPOLYLINE":
        entity["closed"] = e.closed
    if e.dxftype() == "SPLINE":
        entity["degree"] = e.dxf.degree
    entities.append(entity)
print(
    json.dumps(
        {
            "version": doc.dxfversion,
            "insunits": doc.header.get("$INSUNITS"),
            "layers": {layer.dxf.name: layer.dxf.color for layer in doc.layers},
            "problems": [str(e.message) for e in auditor.errors]
            + [str(f.message) for f in auditor.fixes],
            "entities": entities,
        }
    )
)
