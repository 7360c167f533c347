/*
 * Writer collects named, coloured shapes in one XCAF document and writes them through the STEP CAF
 * writer; the three Write functions build the assembly, the freeform part and each small part with
 * it. BenchFiles either lists a folder given on the command line or calls those writers in turn
 * into a scratch folder. PlainMs times one file through the XCAF reader into a document it makes
 * and closes itself, and Median picks the middle of a run's timings.
 */
#pragma once
// What the STEP benchmarks share: the files they write when no folder is given (a 200-instance
// assembly of 20 named, coloured parts, a part of 2,000 B-spline faces and 50 small parts),
// the list of files of a folder, and the peer: a plain XCAF read with colour, name and layer
// modes into a new "MDTV-XCAF" document.

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <QDir>
#include <QString>
#include <QStringList>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace step_bench {

using Clock = std::chrono::steady_clock;

struct Writer
{
    // The document is made directly, and the document tool is set on its main label so the shape
    // and colour tools below belong to that same label.
    Writer() : doc(new TDocStd_Document("MDTV-XCAF"))
    {
        XCAFDoc_DocumentTool::Set(doc->Main(), Standard_False);
        shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
        colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
    }

    TDF_Label Part(const TopoDS_Shape& shape, const std::string& name, double hue)
    {
        // Added as one shape, not split into an assembly, so the freeform compound of 2,000 faces
        // stays a single part.
        const TDF_Label label = shapes->AddShape(shape, Standard_False);
        TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str()));
        // A hue h gives RGB (h, 1 − h, 0.5); part 5's hue of 0.25 gives (0.25, 0.75, 0.5).
        colours->SetColor(label, Quantity_Color(hue, 1.0 - hue, 0.5, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
        return label;
    }

    bool Write(const std::string& path)
    {
        // The assembly shapes are brought up to date with their components before the transfer
        // reads them.
        shapes->UpdateAssemblies();
        STEPCAFControl_Writer writer;
        // Write is not attempted when the transfer fails.
        return writer.Transfer(doc, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
    }

    Handle(TDocStd_Document) doc;
    Handle(XCAFDoc_ShapeTool) shapes;
    Handle(XCAFDoc_ColorTool) colours;
};

inline TopoDS_Shape SmallPart(int k)
{
    // Even k gives a box 5 + k long, k = 4 giving 9 × 4 × 3; odd k gives a cylinder of radius 2 +
    // 0.1k and height 6, k = 7 giving radius 2.7.
    if (k % 2 == 0)
        return BRepPrimAPI_MakeBox(5.0 + k, 4.0, 3.0).Shape();
    return BRepPrimAPI_MakeCylinder(2.0 + 0.1 * k, 6.0).Shape();
}

inline bool WriteAssembly(const std::string& path)
{
    Writer w;
    std::vector<TDF_Label> parts;
    for (int k = 0; k < 20; ++k)
        parts.push_back(w.Part(SmallPart(k), "Part_" + std::to_string(k), k / 20.0));
    // An empty label becomes the assembly; instance i uses part i % 20 at (30·(i % 20), 30·(i /
    // 20), 0), so i = 45 places part 5 at (150, 60, 0), making 10 rows of 20.
    const TDF_Label assembly = w.shapes->NewShape();
    TDataStd_Name::Set(assembly, "Machine");
    for (int i = 0; i < 200; ++i) {
        gp_Trsf place;
        place.SetTranslation(gp_Vec(30.0 * (i % 20), 30.0 * (i / 20), 0.0));
        w.shapes->AddComponent(assembly, parts[static_cast<std::size_t>(i % 20)], TopLoc_Location(place));
    }
    return w.Write(path);
}

inline bool WriteFreeformPart(const std::string& path)
{
    // End knots 0 and 1 with multiplicity 4 at degree 3 give 4 + 4 − 3 − 1 = 4 poles each way: one
    // cubic patch per face.
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0;
    knots(2) = 1.0;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = 4;
    mults(2) = 4;
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (int f = 0; f < 2000; ++f) {
        // Faces lie on a 50 × 40 grid 10 apart; poles span x0 + 3 to x0 + 12, and heights cycle
        // through 0, 0.5 and 1 with f.
        const double x0 = 10.0 * (f % 50);
        const double y0 = 10.0 * (f / 50);
        TColgp_Array2OfPnt poles(1, 4, 1, 4);
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j)
                poles(i, j) = gp_Pnt(x0 + 3.0 * i, y0 + 3.0 * j, ((i + j + f) % 3) * 0.5);
        Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
        builder.Add(compound, BRepBuilderAPI_MakeFace(surface, 1e-7).Face());
    }
    Writer w;
    w.Part(compound, "Skin", 0.3);
    return w.Write(path);
}

inline bool WriteSmallFile(const std::string& path, int k)
{
    Writer w;
    w.Part(SmallPart(k), "Small_" + std::to_string(k), (k % 10) / 10.0);
    return w.Write(path);
}

// The files of the folder given, or the benchmark's own files written into `scratch`; empty
// when they cannot be written.
inline std::vector<std::string> BenchFiles(int argc, char** argv, const std::string& scratch)
{
    std::vector<std::string> files;
    if (argc > 1) {
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        for (const QString& name : folder.entryList({"*.step", "*.stp", "*.STEP", "*.STP"}, QDir::Files, QDir::Name))
            files.push_back(folder.filePath(name).toStdString());
        return files;
    }
    // The && stops further writing after the first failure, yet all 52 names are still listed and
    // then cleared together.
    bool written = WriteAssembly(scratch + "/assembly_200.step") && WriteFreeformPart(scratch + "/freeform_2000.step");
    files = {scratch + "/assembly_200.step", scratch + "/freeform_2000.step"};
    for (int k = 0; k < 50; ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "/small_%02d.step", k);
        written = written && WriteSmallFile(scratch + name, k);
        files.push_back(scratch + name);
    }
    if (!written)
        files.clear();
    return files;
}

// With `documentTimed` false the new document is made before the clock starts and closed after
// it stops, as a caller that keeps what it read would: only reading, transferring and freeing
// the reader are timed.
inline double PlainMs(const std::string& path, bool& ok, bool documentTimed = true)
{
    const Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    Handle(TDocStd_Document) doc;
    if (!documentTimed)
        app->NewDocument("MDTV-XCAF", doc);
    const Clock::time_point start = Clock::now();
    {
        // The reader lives in this block, so freeing it falls before the clock stops.
        STEPCAFControl_Reader reader;
        reader.SetColorMode(Standard_True);
        reader.SetNameMode(Standard_True);
        reader.SetLayerMode(Standard_True);
        ok = reader.ReadFile(path.c_str()) == IFSelect_RetDone;
        if (documentTimed)
            app->NewDocument("MDTV-XCAF", doc);
        // A failed read leaves ok false and skips the transfer.
        ok = ok && reader.Transfer(doc);
        if (documentTimed)
            app->Close(doc);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!documentTimed)
        app->Close(doc);
    return ms;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this is the upper middle value, not an average: four timings give index 2,
    // the third smallest.
    return values[values.size() / 2];
}

} // namespace step_bench
