#pragma once
// From a shape's document label to the creator of its type code: cloning, moving, rotating,
// scaling and rebuilding of any shape, parametric or not, and low-level writers of named
// parameter children. Shapes without a creator (imported shapes, results of modelling
// operations) are cloned and transformed directly and marked with type code 17 afterwards.
// Static operations only; failures are a null label or false, and kernel failures
// (Standard_Failure) pass to the caller.

#include "BaseShapeParaCreator.h"
#include "ShapeLabelLayout.h"
#include "ovra_core_geometry_export.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Label.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <string>

class OVRA_CORE_GEOMETRY_EXPORT ShapeBuilder
{
public:
    ShapeBuilder() = default;
    ShapeBuilder& operator=(const ShapeBuilder&) = default;

    // A new creator of the label's type (the caller deletes it), or null for a code without
    // a creator. Child 1 is created empty when missing.
    static BaseShapeParaCreator* GetShapeInstance(TDF_Label& label);
    // The code at child 1 as stored (child created empty when missing); 0 when there is none.
    static eSHAPE_TYPE GetShapeType(TDF_Label& label);

    // A transformed copy: the creator's clone, or for a shape without creator a plain copy
    // (common attributes, type 17, no name). Null label on failure.
    static TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf);
    // Through the creator's parameters when there is one (then true); otherwise the shape is
    // transformed itself (TransformPlainShape).
    static bool PerformMove(TDF_Label& label, gp_Trsf trsf);
    static void PerformRotate(TDF_Label& label, gp_Trsf trsf);
    static bool PerformScale(TDF_Label& label, gp_Trsf trsf);
    // The path for shapes without creator: the shape is replaced by its transformed copy and
    // the label typed 17. False without document, shape tool, label or shape.
    static bool TransformPlainShape(TDF_Label& label, const gp_Trsf& trsf);

    // Rebuilds the label's shape through its creator; nothing for a label without one.
    static void UpdateShapeByTDF(TDF_Label label);
    // The same, telling whether the label's shape was replaced.
    static bool RebuildShape(TDF_Label& label);
    // Every top-level shape label, in document order.
    static void UpdateAllShape();

    // Writers of the children named `name` (every such child, tags 1..NbChildren). With the
    // flag the value attribute of the overload's kind is set; without it a child holding
    // that kind of attribute loses all its attributes (and those of its sub-labels).
    static void UpdateParameter(TDF_Label& label, TCollection_AsciiString name, int value, bool flag);
    static void UpdateParameter(TDF_Label& label, TCollection_AsciiString name, double value, bool flag);
    static void UpdateParameter(TDF_Label& label, TCollection_AsciiString name, gp_Pnt value, bool flag);
    static void UpdateParameter(TDF_Label& label, TCollection_AsciiString name, bool value, bool flag);
    // With the flag: the child's expression link (sub-label 1) gets the text. Without it: the
    // shape label's own name becomes the text.
    static void UpdateParameter(TDF_Label& label, TCollection_AsciiString name, const std::string& text, bool flag);
    // With the flag: a child with exactly one linked sub-label loses the link; a child
    // without sub-labels gets a link to the text (a number link of the real kind for a text
    // of digits and points, a name link otherwise). Without the flag: the named parameter
    // children are removed (their attributes and those of their sub-labels are forgotten).
    static void RemoveParameter(TDF_Label& label, TCollection_AsciiString name, std::string& text, bool flag);
};
