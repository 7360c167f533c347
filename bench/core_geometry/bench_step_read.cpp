// The STEP reader's ReadSynchronously (names, colours, assembly tree) against a plain XCAF read
// of the same file (colour, name and layer modes, transferred into a new "MDTV-XCAF"
// document), alternating, median of five after one warm-up read each.
//
//   step_read_bench              writes its own files into a temporary folder: a 200-instance
//                                assembly of 20 named, coloured parts, a part of 2,000
//                                B-spline faces and 50 small parts
//   step_read_bench <folder>     reads every *.step / *.stp file of the folder instead

#include "CStepFileReader.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <QDir>
#include <QTemporaryDir>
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

namespace {

using Clock = std::chrono::steady_clock;

struct Writer
{
    Writer() : doc(new TDocStd_Document("MDTV-XCAF"))
    {
        XCAFDoc_DocumentTool::Set(doc->Main(), Standard_False);
        shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
        colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
    }

    TDF_Label Part(const TopoDS_Shape& shape, const std::string& name, double hue)
    {
        const TDF_Label label = shapes->AddShape(shape, Standard_False);
        TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str()));
        colours->SetColor(label, Quantity_Color(hue, 1.0 - hue, 0.5, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
        return label;
    }

    bool Write(const std::string& path)
    {
        shapes->UpdateAssemblies();
        STEPCAFControl_Writer writer;
        return writer.Transfer(doc, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
    }

    Handle(TDocStd_Document) doc;
    Handle(XCAFDoc_ShapeTool) shapes;
    Handle(XCAFDoc_ColorTool) colours;
};

TopoDS_Shape SmallPart(int k)
{
    if (k % 2 == 0)
        return BRepPrimAPI_MakeBox(5.0 + k, 4.0, 3.0).Shape();
    return BRepPrimAPI_MakeCylinder(2.0 + 0.1 * k, 6.0).Shape();
}

bool WriteAssembly(const std::string& path)
{
    Writer w;
    std::vector<TDF_Label> parts;
    for (int k = 0; k < 20; ++k)
        parts.push_back(w.Part(SmallPart(k), "Part_" + std::to_string(k), k / 20.0));
    const TDF_Label assembly = w.shapes->NewShape();
    TDataStd_Name::Set(assembly, "Machine");
    for (int i = 0; i < 200; ++i) {
        gp_Trsf place;
        place.SetTranslation(gp_Vec(30.0 * (i % 20), 30.0 * (i / 20), 0.0));
        w.shapes->AddComponent(assembly, parts[static_cast<std::size_t>(i % 20)], TopLoc_Location(place));
    }
    return w.Write(path);
}

bool WriteFreeformPart(const std::string& path)
{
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

bool WriteSmallFile(const std::string& path, int k)
{
    Writer w;
    w.Part(SmallPart(k), "Small_" + std::to_string(k), (k % 10) / 10.0);
    return w.Write(path);
}

double ReaderMs(const std::string& path, bool& ok)
{
    const Clock::time_point start = Clock::now();
    CStepFileReader reader;
    reader.SetInputFileName(QString::fromStdString(path));
    ok = reader.ReadSynchronously();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double PlainMs(const std::string& path, bool& ok)
{
    const Clock::time_point start = Clock::now();
    {
        STEPCAFControl_Reader reader;
        reader.SetColorMode(Standard_True);
        reader.SetNameMode(Standard_True);
        reader.SetLayerMode(Standard_True);
        ok = reader.ReadFile(path.c_str()) == IFSelect_RetDone;
        const Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
        Handle(TDocStd_Document) doc;
        app->NewDocument("MDTV-XCAF", doc);
        ok = ok && reader.Transfer(doc);
        app->Close(doc);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // The exchange library's progress chatter would drown the table.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));

    QTemporaryDir temporary;
    std::vector<std::string> files;
    if (argc > 1) {
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        for (const QString& name : folder.entryList({"*.step", "*.stp", "*.STEP", "*.STP"}, QDir::Files, QDir::Name))
            files.push_back(folder.filePath(name).toStdString());
    } else {
        const std::string dir = temporary.path().toStdString();
        bool written = WriteAssembly(dir + "/assembly_200.step") && WriteFreeformPart(dir + "/freeform_2000.step");
        files = {dir + "/assembly_200.step", dir + "/freeform_2000.step"};
        for (int k = 0; k < 50; ++k) {
            char name[32];
            std::snprintf(name, sizeof(name), "/small_%02d.step", k);
            written = written && WriteSmallFile(dir + name, k);
            files.push_back(dir + name);
        }
        if (!written) {
            std::fprintf(stderr, "could not write the benchmark files\n");
            return 1;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "no STEP files\n");
        return 1;
    }

    std::printf("%-28s %12s %12s %8s\n", "file", "reader ms", "plain ms", "ratio");
    double totalReader = 0.0;
    double totalPlain = 0.0;
    bool allOk = true;
    for (const std::string& path : files) {
        bool ok = true;
        bool plainOk = true;
        ReaderMs(path, ok);
        PlainMs(path, plainOk);
        std::vector<double> reader;
        std::vector<double> plain;
        for (int round = 0; round < 5; ++round) {
            reader.push_back(ReaderMs(path, ok));
            plain.push_back(PlainMs(path, plainOk));
        }
        allOk = allOk && ok && plainOk;
        const double r = Median(reader);
        const double p = Median(plain);
        totalReader += r;
        totalPlain += p;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        std::printf("%-28s %12.2f %12.2f %8.3f%s\n", name.c_str(), r, p, r / p, ok && plainOk ? "" : "  (failed)");
    }
    std::printf("%-28s %12.2f %12.2f %8.3f\n", "total", totalReader, totalPlain, totalReader / totalPlain);
    std::printf("goal: total <= 1.10 x plain: %s\n", totalReader <= 1.10 * totalPlain ? "met" : "missed");
    return allOk ? 0 : 1;
}
