// Test-only reader: loads a DXF with dxflib and prints what it understood, one record a line,
// so tests can compare an independent reader's view of our files with the pieces we drew.
// Never part of the product.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

class Printer : public DL_CreationAdapter {
 public:
  void addLayer(const DL_LayerData& data) override {
    std::printf("LAYER\t%s\t%d\n", data.name.c_str(), attributes.getColor());
  }
  void addLine(const DL_LineData&) override { std::printf("LINE\t%s\n", layer().c_str()); }
  void addPolyline(const DL_PolylineData& data) override {
    std::printf("POLYLINE\t%s\t%d\n", layer().c_str(), data.flags);
  }
  void addVertex(const DL_VertexData& data) override {
    std::printf("VERTEX\t%.4f\t%.4f\n", data.x, data.y);
  }
  void addText(const DL_TextData& data) override {
    // dxflib keeps the rotation in radians.
    std::printf("TEXT\t%s\t%.4f\t%.4f\t%.4f\t%.4f\t%s\n", layer().c_str(), data.ipx, data.ipy,
                data.height, data.angle * 180 / M_PI, data.text.c_str());
  }
  void setVariableInt(const std::string& name, int value, int) override {
    std::printf("VAR\t%s\t%d\n", name.c_str(), value);
  }
  void setVariableString(const std::string& name, const std::string& value, int) override {
    std::printf("VAR\t%s\t%s\n", name.c_str(), value.c_str());
  }

 private:
  std::string layer() const { return attributes.getLayer(); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxflib-reader FILE\n");
    return 2;
  }
  Printer printer;
  DL_Dxf dxf;
  if (!dxf.in(argv[1], &printer)) {
    std::fprintf(stderr, "dxflib could not open %s\n", argv[1]);
    return 1;
  }
  return 0;
}
