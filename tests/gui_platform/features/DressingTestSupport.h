#pragma once
// The dressing command tests' names for what the feature tests share.

#include "FeatureTestSupport.h"

#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"

#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <vector>

namespace dressing_test {

using edit_test::ShapeAt;
using edit_test::Volume;

// A cube of the size at the base, shown in the document.
inline TDF_Label ShownBox(const Handle(TDocStd_Document)& doc, const gp_Pnt& base = gp_Pnt(0, 0, 0),
                          double size = 10.0)
{
    return feature_test::ShownBox(doc, base.X(), base.Y(), base.Z(), size);
}

inline int Count(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    if (!shape.IsNull())
        TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

inline const FeatureHistoryItem* FeatureOf(const TDF_Label& label)
{
    return feature_test::FeatureAt(label);
}

inline bool UndoLast()
{
    return feature_test::UndoLast() == eStatusCode::Success;
}

inline bool RedoLast()
{
    return feature_test::RedoLast() == eStatusCode::Success;
}

inline std::vector<TopoDS_Shape> Selection()
{
    return feature_test::Selected();
}

} // namespace dressing_test
