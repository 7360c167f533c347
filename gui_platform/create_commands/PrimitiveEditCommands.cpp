#include "PrimitiveEditCommands.h"

#include "BoxShapeParaCreator.h"
#include "ConeShapeParaCreator.h"
#include "CylinderShapeParaCreator.h"
#include "FeatureHistoryManager.h"
#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SphereShapeParaCreator.h"
#include "TorousShapeParaCreator.h"

#include <TDocStd_Document.hxx>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

namespace {

// Which parameter labels a parametric edit marks dirty: every listed one, or only the first
// found (the box and the cylinder rebuild from any one of theirs).
enum class Marking { Each, FirstFound };

// Thrown when the shape cannot be built from the edited parameters; the edit's frame takes back
// what it wrote and reports the failed edit.
struct ShapeNotBuilt
{
};

// The edit every kind shares once its parameters are known; `write` stores them on the label
// and `rebuild` makes the shape again from them (false: it could not). A shape that cannot be
// built from the new parameters fails the edit, so that the parameters never disagree with
// the shape.
void RunPrimitiveEdit(TDF_Label& label, const std::function<void(TDF_Label&)>& write,
                      const std::function<bool(TDF_Label&)>& rebuild, Marking marking,
                      std::initializer_list<const char*> dirtyNames)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    if (parametric.IsEnabled()) {
        doc->OpenCommand();
        write(label);
        doc->CommitCommand();
        bool marked = false;
        for (const char* name : dirtyNames) {
            const TDF_Label param = FindParameterLabelByName(label, name);
            if (marking == Marking::FirstFound) {
                if (param.IsNull())
                    continue;
                parametric.MarkDirtyFromParam(param);
                marked = true;
                break;
            }
            parametric.MarkDirtyFromParam(param);
            marked = true;
        }
        if (!marked)
            return;
        parametric.RecomputeAllDirty(true);
        // A registered shape that the recompute could not rebuild keeps its old shape.
        const std::string key = ParametricFeatureManager::MakeLabelKey(label);
        const std::vector<std::string> rebuilt = parametric.GetLastRebuiltFeatureKeys();
        if (parametric.IsRegistered(key) && std::find(rebuilt.begin(), rebuilt.end(), key) == rebuilt.end())
            throw ShapeNotBuilt();
        return;
    }
    doc->OpenCommand();
    write(label);
    if (!rebuild(label))
        throw ShapeNotBuilt();
    doc->CommitCommand();
}

// The kind's rebuild from its parameters: the box always builds (its sizes are floored), the
// other kinds say whether they could.
bool RebuildFromParameters(BoxShapeParaCreator& creator, TDF_Label& label)
{
    creator.UpdateShape(label);
    return true;
}

template <class Creator>
bool RebuildFromParameters(Creator& creator, TDF_Label& label)
{
    return creator.RebuildShape(label);
}

// The steps around the kind's own work: the label looked up again, the current parameters
// read when none were given, the edit, the shape read back and a feature recorded when the
// label has none. The caller finishes the edit with the shape returned.
template <class Creator, class Read, class Write>
TopoDS_Shape EditPrimitive(const TopoDS_Shape& target, TDF_Label& label, bool& given, const Read& read,
                           const Write& write, Marking marking, const char* type,
                           std::initializer_list<const char*> dirtyNames)
{
    label = ShapeLabelMgr::GetInstance()->GetShapeLabel(target);
    Creator creator;
    if (!given) {
        read(creator, label);
        given = true;
    }
    RunPrimitiveEdit(
        label, [&](TDF_Label& l) { write(creator, l); }, [&](TDF_Label& l) { return RebuildFromParameters(creator, l); },
        marking, dirtyNames);
    const TopoDS_Shape result = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    if (!label.IsNull() && !history.GetFeatureByLabel(label))
        history.AddFeature(type, type, label, {});
    return result;
}

} // namespace

void BoxEditCommand::SetParameters(const gp_Pnt& base, const gp_Dir& normal, double length, double width, double height)
{
    m_base = base;
    m_normal = normal;
    m_sizes[0] = length;
    m_sizes[1] = width;
    m_sizes[2] = height;
    m_given = true;
}

void BoxEditCommand::ExecuteImpl()
{
    m_resultShape = EditPrimitive<BoxShapeParaCreator>(
        m_targetShape, m_targetLabel, m_given,
        [this](BoxShapeParaCreator& c, TDF_Label l) {
            c.GetParameter(l, m_base, m_normal, m_sizes[0], m_sizes[1], m_sizes[2]);
        },
        [this](BoxShapeParaCreator& c, TDF_Label& l) {
            c.SetShapeParameter(l, m_base, m_normal, m_sizes[0], m_sizes[1], m_sizes[2]);
        },
        Marking::FirstFound, "BoxEdit", {"Length", "Base Point"});
    FinishEdit(m_resultShape);
}

void CylinderEditCommand::SetParameters(const gp_Pnt& base, const gp_Dir& normal, double radius, double height,
                                        double angle)
{
    m_base = base;
    m_normal = normal;
    m_values[0] = radius;
    m_values[1] = height;
    m_values[2] = angle;
    m_given = true;
}

void CylinderEditCommand::ExecuteImpl()
{
    m_resultShape = EditPrimitive<CylinderShapeParaCreator>(
        m_targetShape, m_targetLabel, m_given,
        [this](CylinderShapeParaCreator& c, TDF_Label l) {
            c.GetParameter(l, m_base, m_normal, m_values[0], m_values[1], m_values[2]);
        },
        [this](CylinderShapeParaCreator& c, TDF_Label& l) {
            c.SetShapeParameter(l, m_base, m_normal, m_values[0], m_values[1], m_values[2]);
        },
        Marking::FirstFound, "CylinderEdit", {"Height", "Base Point"});
    FinishEdit(m_resultShape);
}

void ConeEditCommand::SetParameters(const gp_Pnt& base, const gp_Dir& normal, double bottomRadius, double topRadius,
                                    double height, double angle)
{
    m_base = base;
    m_normal = normal;
    m_values[0] = bottomRadius;
    m_values[1] = topRadius;
    m_values[2] = height;
    m_values[3] = angle;
    m_given = true;
}

void ConeEditCommand::ExecuteImpl()
{
    m_resultShape = EditPrimitive<ConeShapeParaCreator>(
        m_targetShape, m_targetLabel, m_given,
        [this](ConeShapeParaCreator& c, TDF_Label l) {
            c.GetParameter(l, m_base, m_normal, m_values[0], m_values[1], m_values[2], m_values[3]);
        },
        [this](ConeShapeParaCreator& c, TDF_Label& l) {
            c.SetShapeParameter(l, m_base, m_normal, m_values[0], m_values[1], m_values[2], m_values[3]);
        },
        Marking::Each, "ConeEdit", {"Base Point", "Normal", "Bottom Radius", "Top Radius", "Height", "Angle"});
    FinishEdit(m_resultShape);
}

void SphereEditCommand::SetParameters(const gp_Pnt& centre, double radius, double angle1, double angle2, double angle3)
{
    m_centre = centre;
    m_values[0] = radius;
    m_values[1] = angle1;
    m_values[2] = angle2;
    m_values[3] = angle3;
    m_given = true;
}

void SphereEditCommand::ExecuteImpl()
{
    m_resultShape = EditPrimitive<SphereShapeParaCreator>(
        m_targetShape, m_targetLabel, m_given,
        [this](SphereShapeParaCreator& c, TDF_Label l) {
            c.GetParameter(l, m_centre, m_values[0], m_values[1], m_values[2], m_values[3]);
        },
        [this](SphereShapeParaCreator& c, TDF_Label& l) {
            c.SetShapeParameter(l, m_centre, m_values[0], m_values[1], m_values[2], m_values[3]);
        },
        Marking::Each, "SphereEdit", {"Base Point", "Radius", "Angle1", "Angle2", "Angle3"});
    FinishEdit(m_resultShape);
}

void TorusEditCommand::SetParameters(const gp_Pnt& centre, double bottomRadius, double radius, double angle1,
                                     double angle2, double angle3)
{
    m_centre = centre;
    m_values[0] = bottomRadius;
    m_values[1] = radius;
    m_values[2] = angle1;
    m_values[3] = angle2;
    m_values[4] = angle3;
    m_given = true;
}

void TorusEditCommand::ExecuteImpl()
{
    m_resultShape = EditPrimitive<TorousShapeParaCreator>(
        m_targetShape, m_targetLabel, m_given,
        [this](TorousShapeParaCreator& c, TDF_Label l) {
            c.GetParameter(l, m_centre, m_values[0], m_values[1], m_values[2], m_values[3], m_values[4]);
        },
        [this](TorousShapeParaCreator& c, TDF_Label& l) {
            c.SetShapeParameter(l, m_centre, m_values[0], m_values[1], m_values[2], m_values[3], m_values[4]);
        },
        Marking::Each, "TorusEdit", {"Base Point", "Bottom Radius", "Radius", "Angle1", "Angle2", "Angle3"});
    FinishEdit(m_resultShape);
}
