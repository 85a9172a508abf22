"""Test-only launcher: runs Debian's dxf2gcode unchanged after coercing the two float arguments
that PyQt5 5.15 refuses from it (a font's point size and a scroll bar's value) to int.
Arguments are dxf2gcode's own, e.g. -q -e OUT.ngc IN.dxf."""
import runpy
import sys

from PyQt5 import QtGui, QtWidgets

_Font = QtGui.QFont


class _IntSizeFont(_Font):
    def __init__(self, *args):
        super().__init__(*[int(a) if isinstance(a, float) else a for a in args])


QtGui.QFont = _IntSizeFont

for _cls in (QtWidgets.QAbstractSlider, QtWidgets.QScrollBar):
    _set = _cls.setValue
    _cls.setValue = lambda self, value, _set=_set: _set(self, int(value))

sys.argv = ["dxf2gcode", *sys.argv[1:]]
runpy.run_path("/usr/bin/dxf2gcode", run_name="__main__")
