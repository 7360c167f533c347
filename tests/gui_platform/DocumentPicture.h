/*
 * Renders a whole OCAF document as text so a test can capture it and later check that it is back
 * exactly as it was. LabelPicture walks every label below the root, at every depth, and writes one
 * line per label that holds attributes. Each line is the label's entry followed by each
 * attribute's type name and, for a few known types, its value. ExpectSamePicture then compares two
 * such renderings line by line. A typical case takes a picture, runs and undoes a command, and
 * compares the two pictures.
 */
#pragma once
// The whole document label by label, for tests that must find it exactly as it was: one line
// per label that carries attributes, with its entry and, per attribute, its type and value (a
// shape by its TShape, location and orientation).

#include <TDF_Attribute.hxx>
#include <TDF_AttributeIterator.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Name.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>
#include <TDocStd_Document.hxx>
#include <TNaming_NamedShape.hxx>
#include <TopoDS_TShape.hxx>

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace document_picture {

// Labels without attributes are left out, so an empty label that appears or vanishes does not
// change the picture.
inline std::vector<std::string> LabelPicture(const Handle(TDocStd_Document)& doc)
{
    std::vector<std::string> lines;
    // The second argument, true, walks all descendants rather than only direct children, so nested
    // labels are listed too.
    for (TDF_ChildIterator it(doc->GetData()->Root(), true); it.More(); it.Next()) {
        const TDF_Label label = it.Value();
        if (label.NbAttributes() == 0)
            continue;
        TCollection_AsciiString entry;
        TDF_Tool::Entry(label, entry);
        std::ostringstream line;
        line << entry.ToCString();
        for (TDF_AttributeIterator attributes(label); attributes.More(); attributes.Next()) {
            const Handle(TDF_Attribute) attribute = attributes.Value();
            line << " | " << attribute->DynamicType()->Name();
            // A shape is shown by the address of its TShape, the location hash bounded by 1 << 30,
            // and the orientation as an integer. Two pictures therefore match only if the very
            // same TShape object is back, not merely equal geometry.
            if (const auto shape = Handle(TNaming_NamedShape)::DownCast(attribute); !shape.IsNull()) {
                const TopoDS_Shape value = shape->Get();
                line << ' ' << reinterpret_cast<std::uintptr_t>(value.TShape().get()) << '@'
                     << value.Location().HashCode(1 << 30) << '/' << int(value.Orientation());
            } else if (const auto name = Handle(TDataStd_Name)::DownCast(attribute); !name.IsNull()) {
                line << ' ' << TCollection_AsciiString(name->Get()).ToCString();
            } else if (const auto real = Handle(TDataStd_Real)::DownCast(attribute); !real.IsNull()) {
                line << ' ' << real->Get();
            } else if (const auto integer = Handle(TDataStd_Integer)::DownCast(attribute); !integer.IsNull()) {
                line << ' ' << integer->Get();
            } else if (const auto text = Handle(TDataStd_AsciiString)::DownCast(attribute); !text.IsNull()) {
                line << ' ' << text->Get().ToCString();
            } else if (const auto flags = Handle(TDataStd_BooleanList)::DownCast(attribute); !flags.IsNull()) {
                // Each flag of the boolean list is printed as 0 or 1, in list order.
                for (TDataStd_ListIteratorOfListOfByte flag(flags->List()); flag.More(); flag.Next())
                    line << ' ' << int(flag.Value());
            } else if (const auto point = Handle(TDataXtd_Position)::DownCast(attribute); !point.IsNull()) {
                const gp_Pnt& at = point->GetPosition();
                line << ' ' << at.X() << ',' << at.Y() << ',' << at.Z();
            }
        }
        // Attribute types without a branch above contribute only their type name, so a change
        // inside them is not seen.
        lines.push_back(line.str());
    }
    return lines;
}

// The message names the moment the picture was taken, and a line mismatch also reports the line's
// index.
inline void ExpectSamePicture(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                              const char* when)
{
    // ASSERT_EQ returns only from this helper. The first difference stops the comparison, but the
    // calling test goes on unless it checks for a fatal failure.
    ASSERT_EQ(actual.size(), expected.size()) << when;
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << when << " at line " << i;
}

} // namespace document_picture
