// A bare parse of a DXF file by dxflib: every entity is handed to a
// creation interface that keeps nothing, which is what a program reading a
// drawing with the library pays at least. Exit status 0 when it parsed.
#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <cstdio>

namespace {

struct Counter : DL_CreationAdapter {
    long entities = 0;
    void addLine(const DL_LineData&) override { ++entities; }
    void addArc(const DL_ArcData&) override { ++entities; }
    void addCircle(const DL_CircleData&) override { ++entities; }
    void addPoint(const DL_PointData&) override { ++entities; }
    void addPolyline(const DL_PolylineData&) override { ++entities; }
    void addText(const DL_TextData&) override { ++entities; }
    void addMText(const DL_MTextData&) override { ++entities; }
    void addInsert(const DL_InsertData&) override { ++entities; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_dxflib_parse FILE.dxf\n");
        return 2;
    }
    Counter counter;
    DL_Dxf dxf;
    if (!dxf.in(argv[1], &counter)) return 1;
    std::printf("%ld\n", counter.entities);
    return 0;
}
