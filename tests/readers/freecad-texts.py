"""Test-only reader, run by freecadcmd (Debian's freecad package): imports the DXF named by
KERFWISE_DXF with FreeCAD's own DXF importer, texts included, and prints, as JSON on a line of
its own after the word TEXTS, the texts it made, in file order."""
import json
import os

import FreeCAD
import Import

draft = FreeCAD.ParamGet("User parameter:BaseApp/Preferences/Mod/Draft")
draft.SetBool("dxftext", True)
draft.SetBool("dxfImportAsDraft", False)
doc = FreeCAD.newDocument("read")
Import.readDXF(os.environ["KERFWISE_DXF"], doc.Name)
texts = ["\n".join(o.LabelText) for o in doc.Objects if o.TypeId == "App::Annotation"]
print("TEXTS " + json.dumps(texts))
