"""Test-only reader: loads one DXF strictly with ezdxf and prints, as JSON, the bounding box
ezdxf itself computes (ezdxf.bbox, curves flattened finely) of the model space without the
annotation a job leaves out, and the plain texts of its TEXT entities."""
import json
import sys

import ezdxf

# Text boxes measured with ezdxf's own font metrics, whether or not matplotlib is installed,
# so what a test reads does not depend on the machine's Python packages.
ezdxf.options.use_matplotlib = False
from ezdxf import bbox

LEFT_OUT = {"HATCH", "DIMENSION", "LEADER", "MULTILEADER", "VIEWPORT", "ATTRIB", "ATTDEF"}

doc = ezdxf.readfile(sys.argv[1])
kept = [e for e in doc.modelspace() if e.dxftype() not in LEFT_OUT]
box = bbox.extents(kept, flatten=0.00001)
print(
    json.dumps(
        {
            "box": [box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y] if box.has_data else None,
            "texts": [e.dxf.text for e in doc.modelspace() if e.dxftype() == "TEXT"],
            "types": sorted({e.dxftype() for e in doc.modelspace()}),
        }
    )
)
