"""Test-only reader: imports one DXF with Inkscape's own DXF importer (dxf_input.py of Debian's
inkscape package, run unchanged) and prints, as JSON, the texts of the SVG it makes, in file
order. Arguments: the importer's character encoding option (its dialog's default is latin_1),
then the DXF."""
import json
import subprocess
import sys

from lxml import etree

EXTENSIONS = "/usr/share/inkscape/extensions"
encoding, path = sys.argv[1], sys.argv[2]
svg = subprocess.run(
    [sys.executable, f"{EXTENSIONS}/dxf_input.py", f"--encoding={encoding}", path],
    capture_output=True,
    check=True,
    env={"PYTHONPATH": EXTENSIONS},
).stdout
root = etree.fromstring(svg)
texts = ["".join(node.itertext()) for node in root.iter("{http://www.w3.org/2000/svg}text")]
print(json.dumps(texts))
