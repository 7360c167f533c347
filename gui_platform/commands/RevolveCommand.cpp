/*
 * Revolves each selected profile about an axis by an angle, making one feature per profile inside
 * a single document transaction. Each result is recorded in FeatureHistoryManager with its
 * parameter map and RevolveCommand::Rebuild, and only then added to the display. Undo and Redo
 * step the document and then remove or re-add the result shapes. Rebuild recomputes the sweep from
 * the profile stored under the feature's label and the recorded parameters. A static initializer
 * registers a rebuild function for revolutions restored from a reopened project.
 */
#include "RevolveCommand.h"

#include "CommandMessages.h"
#include "FeatureHistoryManager.h"
#include "RestoredFeatureRebuild.h"
#include "RevolveShapeParaCreator.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QCoreApplication>

#include <BRepPrimAPI_MakeRevol.hxx>
#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <cmath>

using ovra_commands::Output;

namespace {

const char* const kRevolveContext = "RevolveCommand";

QString TrRevolve(const char* text)
{
    return QCoreApplication::translate(kRevolveContext, text);
}

// The creator takes positive angles only: a turn by a negative angle is the same sweep as the
// opposite turn about the reversed axis.
TDF_Label CreateSweep(const TopoDS_Shape& profile, const gp_Pnt& base, const gp_Dir& direction, double angle)
{
    try {
        RevolveShapeParaCreator creator;
        // With a negative angle, a turn of -90 about +Z is passed as a turn of 90 about -Z.
        if (angle < 0.0)
            return creator.CreateRevolve(profile, base, direction.Reversed(), -angle);
        return creator.CreateRevolve(profile, base, direction, angle);
    } catch (const Standard_Failure& failure) {
        // The failure is reported and a null label is returned, which makes Execute skip that
        // profile.
        Output(2, ovra_commands::FailureText(failure));
        return TDF_Label();
    }
}

double Read(const QVariantMap& parameters, const char* key, double fallback)
{
    const auto it = parameters.constFind(QString::fromLatin1(key));
    // A missing key gives the fallback; a value that does not convert to a number gives 0.
    return it == parameters.constEnd() ? fallback : it->toDouble();
}

// A revolution of a reopened project rebuilds from the profile kept under its own label; a
// label that lost it refuses rather than doing nothing.
[[maybe_unused]] const bool kRevolveRestoredRebuild = [] {
    // The registration runs when this constant is initialised, keyed by the feature type
    // "Revolve".
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc(
        "Revolve", [](const TDF_Label& label, const QVariantMap& parameters) {
            TopoDS_Shape profile;
            gp_Pnt base;
            gp_Dir direction;
            double angle = 0.0;
            RevolveShapeParaCreator().GetParameter(label, profile, base, direction, angle);
            // A label without its profile returns RefuseUnsavedSource's result rather than
            // reporting a silent success.
            if (profile.IsNull())
                return RefuseUnsavedSource();
            return RevolveCommand::Rebuild(label, parameters);
        });
    return true;
}();

} // namespace

RevolveCommand::RevolveCommand() = default;

void RevolveCommand::SetParameters(const gp_Pnt& base, const gp_Dir& direction, double angle)
{
    m_base = base;
    m_direction = direction;
    m_angle = angle;
}

bool RevolveCommand::CanExecute()
{
    if (m_profiles.empty()) {
        Output(2, TrRevolve("No shape selected for revolve."));
        return false;
    }
    // Only an exact zero is refused; negative angles are allowed and handled in CreateSweep.
    if (m_angle == 0.0) {
        Output(2, TrRevolve("Revolve angle must not be zero."));
        return false;
    }
    return true;
}

void RevolveCommand::Execute()
{
    // The status stays 1 (failure) unless at least one profile produces a result.
    m_nStatus = 1;
    m_results.clear();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (!doc.IsNull())
        doc->NewCommand();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // These keys are the ones Rebuild reads back; every profile's feature shares the same map.
    const QVariantMap parameters{
        {QStringLiteral("angle"), m_angle},
        {QStringLiteral("baseX"), m_base.X()},
        {QStringLiteral("baseY"), m_base.Y()},
        {QStringLiteral("baseZ"), m_base.Z()},
        {QStringLiteral("normalX"), m_direction.X()},
        {QStringLiteral("normalY"), m_direction.Y()},
        {QStringLiteral("normalZ"), m_direction.Z()},
    };
    for (const TopoDS_Shape& profile : m_profiles) {
        const TDF_Label label = CreateSweep(profile, m_base, m_direction, m_angle);
        if (label.IsNull()) {
            Output(2, TrRevolve("Failed to create revolve feature."));
            // A failed profile is skipped; the remaining profiles are still revolved.
            continue;
        }
        const TopoDS_Shape result = labels->GetShapeByLabel(label);
        m_results.push_back(result);
        std::vector<TDF_Label> inputs;
        // The profile is listed as an input only when ShapeLabelMgr knows a label for it.
        const TDF_Label profileLabel = profile.IsNull() ? TDF_Label() : labels->GetShapeLabel(profile);
        if (!profileLabel.IsNull())
            inputs.push_back(profileLabel);
        // Recorded before the result is shown, so that the display records no plain feature
        // in its place.
        FeatureHistoryManager::GetInstance().AddFeature("Revolve", "Revolve", label, inputs, parameters,
                                                        &RevolveCommand::Rebuild);
        SarnTopGUIManager::GetInstance()->AddShapeToDoc(label);
    }
    if (!doc.IsNull())
        doc->CommitCommand();
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    // A partial run, where some profiles failed, still counts as success.
    if (!m_results.empty())
        m_nStatus = 0;
}

bool RevolveCommand::Step(bool undo)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    if (!doc.IsNull()) {
        if (undo) {
            // The shapes are removed from the display only when the document undo went through.
            if (UndoDocumentSteps(doc)) {
                for (const TopoDS_Shape& result : m_results)
                    gui->RemoveShapeFromDoc(result, false);
            }
        } else if (RedoDocumentSteps(doc)) {
            for (const TopoDS_Shape& result : m_results) {
                // After redo, each result's label is looked up again from its shape before it is
                // shown.
                const TDF_Label label = labels->GetShapeLabel(result);
                if (!label.IsNull())
                    gui->AddShapeToDoc(label);
            }
        }
    }
    gui->UpdateGeometryTreeAndViewer();
    // Reports true whether or not the document steps succeeded.
    return true;
}

bool RevolveCommand::Undo()
{
    return Step(true);
}

bool RevolveCommand::Redo()
{
    return Step(false);
}

bool RevolveCommand::Rebuild(const TDF_Label& label, const QVariantMap& parameters)
{
    TopoDS_Shape profile;
    gp_Pnt storedBase;
    gp_Dir storedDirection;
    double storedAngle = 0.0;
    // Only the profile is used from the label; the axis and the angle come from the parameter map.
    RevolveShapeParaCreator().GetParameter(label, profile, storedBase, storedDirection, storedAngle);
    if (profile.IsNull())
        return false;
    // Missing keys fall back to a base at the origin, a normal of (0,0,1) and the angle default
    // written here.
    const double angle = Read(parameters, "angle", 6.283185307179586);
    const gp_Pnt base(Read(parameters, "baseX", 0.0), Read(parameters, "baseY", 0.0), Read(parameters, "baseZ", 0.0));
    const gp_Vec normal(Read(parameters, "normalX", 0.0), Read(parameters, "normalY", 0.0),
                        Read(parameters, "normalZ", 1.0));
    // A zero normal gives no axis: refused here rather than by the kernel's exception.
    if (!(normal.Magnitude() > gp::Resolution()) || !std::isfinite(normal.Magnitude()))
        return false;
    TopoDS_Shape sweep;
    try {
        BRepPrimAPI_MakeRevol maker(profile, gp_Ax1(base, gp_Dir(normal)), angle, Standard_False);
        if (!maker.IsDone())
            return false;
        sweep = maker.Shape();
    } catch (const Standard_Failure&) {
        return false;
    }
    if (sweep.IsNull())
        return false;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TopoDS_Shape current = labels->GetShapeByLabel(label);
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (!doc.IsNull())
        doc->NewCommand();
    // The old shape is replaced by the new sweep inside a transaction of its own, so the rebuild
    // can be undone as one step.
    SarnTopGUIManager::GetInstance()->UpdateShapeToDoc(current, sweep);
    if (!doc.IsNull())
        doc->CommitCommand();
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    return true;
}
