/*
 * Builds the fixture document for the document tests and turns a label tree into comparable text.
 * NewDocumentWithBox starts a new document and creates a parametric box inside one transaction of
 * the shared document holder. It then records the box as a feature with its three sizes, and sets
 * its name, colour, material and visibility through the label manager. DumpTree walks the labels
 * depth first and writes one line per label with every attribute it recognises. Two documents can
 * then be compared as plain strings. Volume feeds the shape part of each line and is also used
 * directly by tests.
 */
#include "DataDocumentTestSupport.h"

#include "BoxShapeParaCreator.h"
#include "FeatureHistoryManager.h"
#include "OCCDocument.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Name.hxx>
#include <TDataStd_Real.hxx>
#include <TDataStd_RealArray.hxx>
#include <TDataXtd_Position.hxx>
#include <TNaming_NamedShape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <QVariantMap>

#include <cstdio>
#include <sstream>

namespace data_document_test {

namespace {

// %.9g keeps at most nine significant digits, so 10 prints as "10" and 0.1 as "0.1". Last-bit
// noise after a reload does not change the text.
std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

// Each line starts with the label's entry. The attribute kinds follow in a fixed order, so the
// layout never depends on the order in which attributes were added to the label.
void DumpLabel(const TDF_Label& label, std::ostringstream& out)
{
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    out << entry.ToCString() << ":";
    Handle(TDataStd_AsciiString) ascii;
    if (label.FindAttribute(TDataStd_AsciiString::GetID(), ascii))
        out << " ascii=\"" << ascii->Get().ToCString() << "\"";
    Handle(TDataStd_Name) name;
    if (label.FindAttribute(TDataStd_Name::GetID(), name))
        out << " name=\"" << TCollection_AsciiString(name->Get()).ToCString() << "\"";
    Handle(TDataStd_Integer) integer;
    if (label.FindAttribute(TDataStd_Integer::GetID(), integer))
        out << " int=" << integer->Get();
    Handle(TDataStd_Real) real;
    if (label.FindAttribute(TDataStd_Real::GetID(), real))
        out << " real=" << Number(real->Get());
    Handle(TDataStd_BooleanList) flags;
    // Each flag prints as 0 or 1 with no separator, e.g. "bools=0" for one false flag.
    if (label.FindAttribute(TDataStd_BooleanList::GetID(), flags)) {
        out << " bools=";
        for (TDataStd_ListIteratorOfListOfByte it(flags->List()); it.More(); it.Next())
            out << int(it.Value());
    }
    Handle(TDataXtd_Position) position;
    if (label.FindAttribute(TDataXtd_Position::GetID(), position)) {
        const gp_Pnt p = position->GetPosition();
        out << " pos=" << Number(p.X()) << "," << Number(p.Y()) << "," << Number(p.Z());
    }
    Handle(TDataStd_RealArray) array;
    if (label.FindAttribute(TDataStd_RealArray::GetID(), array)) {
        out << " reals=";
        // Lower..Upper inclusive covers the whole array whatever its base index. Each value ends
        // with ";".
        for (int i = array->Lower(); i <= array->Upper(); ++i)
            out << Number(array->Value(i)) << ";";
    }
    Handle(TNaming_NamedShape) named;
    // Only a stored, non-null shape is measured; a named-shape attribute without a shape adds
    // nothing to the line.
    if (label.FindAttribute(TNaming_NamedShape::GetID(), named) && !named->Get().IsNull()) {
        const TopoDS_Shape shape = named->Get();
        Bnd_Box box;
        BRepBndLib::Add(shape, box);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        // The shape type as its enum number, then the volume and both bounding-box corners.
        // Together they catch a moved, resized or retyped shape without dumping the topology.
        out << " shape=" << int(shape.ShapeType()) << " volume=" << Number(Volume(shape)) << " box="
            << Number(x0) << "," << Number(y0) << "," << Number(z0) << "," << Number(x1) << ","
            << Number(y1) << "," << Number(z1);
    }
    out << "\n";
    // Children follow the parent's line recursively, which gives a depth-first listing in child
    // order.
    for (TDF_ChildIterator it(label); it.More(); it.Next())
        DumpLabel(it.Value(), out);
}

} // namespace

// The mass of volume properties is the enclosed volume, e.g. 6000 for the 10 x 20 x 30 box.
double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

std::string DumpTree(const TDF_Label& root)
{
    std::ostringstream out;
    DumpLabel(root, out);
    return out.str();
}

// The transaction wraps only the box's creation. On a null label the function returns at once, so
// no feature, name or colour is recorded for a failed box.
TDF_Label NewDocumentWithBox()
{
    OCCDocument().NewDoc();
    ShapeDocMgr::GetInstance()->StartTransaction();
    TDF_Label label = BoxShapeParaCreator().CreateBox(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), 10, 20, 30);
    ShapeDocMgr::GetInstance()->EndTransaction();
    if (label.IsNull())
        return label;

    QVariantMap parameters;
    parameters.insert("Length", 10.0);
    parameters.insert("Width", 20.0);
    parameters.insert("Height", 30.0);
    // Name and type "Box", the box's label, an empty fourth argument, and the three sizes. The
    // dump later shows the sizes as texts with reals, e.g. "Length" with 10.
    FeatureHistoryManager::GetInstance().AddFeature("Box", "Box", label, {}, parameters, nullptr);

    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    TopoDS_Shape shape = labels->GetShapeByLabel(label);
    // A name with non-ASCII characters, so the round-trip tests can check that UTF-8 text survives
    // saving and loading.
    labels->SetShapeName(&shape, "盒子 Box");
    double red = 0.1, green = 0.5, blue = 0.9;
    labels->SetShapeColor(shape, red, green, blue);
    labels->SetShapeMaterial(shape, "Steel");
    // Left hidden, so a reload that fell back to a visible default would change the dump.
    labels->SetShapeVisibilty(shape, false);
    return label;
}

} // namespace data_document_test
