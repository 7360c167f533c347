/*
 * Builds lofts through ordered section profiles. CanExecute takes the sections from the selection
 * when fewer than two were set, then checks them. Execute runs inside one document transaction: it
 * turns each section into a wire, tries the candidates from LoftCandidates through FirstAccepted,
 * adds the first accepted shape to the document, names it and records a "Loft" feature with the
 * options actually used. Undo and Redo remove and restore the result on its label and forget or
 * re-record the feature. RebuildFromParams lofts again from the current shapes on the input
 * labels, taking a direct ThruSections path when an input has become a vertex.
 */
#include "LoftCommands.h"

#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SweepLoftUtilities.h"

#include <BRepOffsetAPI_ThruSections.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS.hxx>

using namespace feature_commands;

namespace {

const char* const kLoftTooFew = QT_TRANSLATE_NOOP("FeatureCommand", "Loft needs at least two section profiles.");
const char* const kDuplicate = QT_TRANSLATE_NOOP("FeatureCommand", "Loft sections must be distinct shapes.");
const char* const kSolidSection = QT_TRANSLATE_NOOP("FeatureCommand", "Loft sections cannot be solid/shell.");
const char* const kNoCurves = QT_TRANSLATE_NOOP("FeatureCommand", "Loft sections must contain wire/edge geometry.");
const char* const kNoWire =
    QT_TRANSLATE_NOOP("FeatureCommand", "Loft sections must be wires, faces, or shapes containing edges.");
const char* const kLoftNoDocument = QT_TRANSLATE_NOOP("FeatureCommand", "No active document for loft.");
const char* const kInvalidSection = QT_TRANSLATE_NOOP("FeatureCommand", "Loft failed: invalid section.");
const char* const kAllInvalid =
    QT_TRANSLATE_NOOP("FeatureCommand", "Loft failed: all candidate results are topologically invalid.");
const char* const kLoftFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Loft failed to build.");
const char* const kFallback = QT_TRANSLATE_NOOP("FeatureCommand", "Loft solid build failed; fallback to surface loft.");
const char* const kRegister = QT_TRANSLATE_NOOP("FeatureCommand", "Failed to register loft shape.");
const char* const kLoftOcc = QT_TRANSLATE_NOOP("FeatureCommand", "Loft OCC exception.");
const char* const kLoftUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Loft unknown exception.");
const StepFailureTexts kLoftStepTexts = {
    QT_TRANSLATE_NOOP("FeatureCommand", "Loft undo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Loft undo unknown exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Loft redo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Loft redo unknown exception."),
};

const char* const kType = "Loft";
// The precision given to BRepOffsetAPI_ThruSections; it matches the tolerance set in
// LoftCandidateOptions.
constexpr double kPrecision = 1e-6;

bool BoolParam(const FeatureParams& params, const char* key, bool fallback)
{
    // A missing key yields the fallback; a present value is converted with QVariant::toBool.
    return params.value(QString::fromLatin1(key), fallback).toBool();
}

bool IsFace(const TopoDS_Shape& shape)
{
    return !shape.IsNull() && shape.ShapeType() == TopAbs_FACE;
}

// The first candidate accepted by the loft operation; null when none is. refused tells
// whether some candidate built a shape that was not kept.
TopoDS_Shape FirstAccepted(const std::vector<TopoDS_Shape>& wires, const std::vector<LoftCandidate>& candidates,
                           LoftCandidate* accepted, bool* refused)
{
    // Candidates are tried in list order, so the order produced by LoftCandidates is the order of
    // preference. A null shape means the attempt did not build and leaves refused unset; only a
    // shape that built but was rejected sets it. Both out pointers may be null, as in the rebuild.
    for (const LoftCandidate& candidate : candidates) {
        const TopoDS_Shape shape =
            AdvancedSurfaceOp::BuildAdvancedLoft(wires, std::vector<TopoDS_Shape>(), LoftCandidateOptions(candidate));
        if (shape.IsNull())
            continue;
        if (!IsAcceptedLoftResult(shape, candidate.makeSolid)) {
            if (refused)
                *refused = true;
            continue;
        }
        if (accepted)
            *accepted = candidate;
        return shape;
    }
    return TopoDS_Shape();
}

// A plain skin through the sections (wires and points) in order; null when the kernel does not
// finish or throws.
TopoDS_Shape ThruSections(const std::vector<TopoDS_Shape>& sections, bool solid, bool ruled, bool compatible,
                          bool wiresOnly)
{
    try {
        // The arguments are (isSolid, ruled, precision).
        BRepOffsetAPI_ThruSections skin(solid, ruled, kPrecision);
        // Only switched on: the kernel's own default is kept otherwise.
        if (compatible)
            skin.CheckCompatibility(Standard_True);
        for (const TopoDS_Shape& section : sections) {
            // Wires are added directly. With wiresOnly every other kind is skipped, so vertices
            // never reach the skin. Otherwise a vertex closes the loft at a point, and any other
            // shape goes through ExtractSectionWire and is skipped when no wire comes out.
            if (section.ShapeType() == TopAbs_WIRE) {
                skin.AddWire(TopoDS::Wire(section));
            } else if (wiresOnly) {
                continue;
            } else if (section.ShapeType() == TopAbs_VERTEX) {
                skin.AddVertex(TopoDS::Vertex(section));
            } else {
                const TopoDS_Shape wire = ExtractSectionWire(section);
                if (!wire.IsNull() && wire.ShapeType() == TopAbs_WIRE)
                    skin.AddWire(TopoDS::Wire(wire));
            }
        }
        skin.Build();
        if (!skin.IsDone())
            return TopoDS_Shape();
        return skin.Shape();
    } catch (...) {
        // Any exception, whether from OCC or not, turns into a null shape, which callers treat as
        // a failed attempt.
        return TopoDS_Shape();
    }
}

// A loft of a reopened project rebuilds like a new one.
[[maybe_unused]] const bool kLoftRestoredRebuild = [] {
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc(kType, &LoftCommand::RebuildFromParams);
    return true;
}();

} // namespace

// ---- candidates ---------------------------------------------------------------------------------

void AddLoftCandidate(std::vector<LoftCandidate>& candidates, bool makeSolid, bool ruled, bool checkCompatibility)
{
    const LoftCandidate candidate{makeSolid, ruled, checkCompatibility};
    // A linear scan is enough, since LoftCandidates adds at most five candidates.
    for (const LoftCandidate& listed : candidates) {
        if (listed == candidate)
            return;
    }
    candidates.push_back(candidate);
}

std::vector<LoftCandidate> LoftCandidates(bool makeSolid, bool ruled, bool checkCompatibility,
                                          std::size_t sectionCount, bool withSurfaceFallback)
{
    std::vector<LoftCandidate> candidates;
    // Two or three sections are lofted without the compatibility pass first: it reorders
    // their vertices and often twists a plain loft.
    AddLoftCandidate(candidates, makeSolid, ruled, checkCompatibility && sectionCount > 3);
    AddLoftCandidate(candidates, makeSolid, ruled, false);
    AddLoftCandidate(candidates, makeSolid, true, false);
    if (makeSolid && withSurfaceFallback) {
        AddLoftCandidate(candidates, false, ruled, false);
        AddLoftCandidate(candidates, false, true, false);
    }
    return candidates;
}

AdvancedLoftOptions LoftCandidateOptions(const LoftCandidate& candidate)
{
    AdvancedLoftOptions options;
    options.makeSolid = candidate.makeSolid;
    options.ruled = candidate.ruled;
    options.checkCompatibility = candidate.checkCompatibility;
    // These values are the same for every candidate; only the three flags change from one attempt
    // to the next.
    options.tolerance = 1e-6;
    options.smoothing = false;
    options.continuity = 0;
    options.maxDegree = 6;
    options.parametrization = 1;
    options.guideMode = 0;
    return options;
}

bool IsAcceptedLoftResult(const TopoDS_Shape& shape, bool makeSolid)
{
    // An invalid shape is refused whatever it holds. With makeSolid only a solid counts, so a lone
    // shell from a solid attempt is refused and FirstAccepted moves on to the next candidate.
    const ShapeStats stats = CollectShapeStats(shape);
    if (!stats.valid)
        return false;
    if (makeSolid)
        return stats.solidCount > 0;
    return stats.faceCount > 0 || stats.shellCount > 0 || stats.solidCount > 0;
}

// ---- LoftCommand --------------------------------------------------------------------------------

LoftCommand::LoftCommand() = default;
LoftCommand::~LoftCommand() = default;

void LoftCommand::SetSections(const std::vector<TopoDS_Shape>& sections)
{
    // The address check lets a caller pass GetSections() straight back in.
    if (&sections != &m_sections)
        m_sections = sections;
}

void LoftCommand::SetOptions(bool makeSolid, bool ruled, bool checkCompatibility)
{
    m_makeSolid = makeSolid;
    m_ruled = ruled;
    m_checkCompatibility = checkCompatibility;
}

bool LoftCommand::CanExecute()
{
    // The selection fills in only when it offers at least two shapes; a single selected shape
    // leaves the sections as they were. CanExecute therefore can change m_sections.
    if (m_sections.size() < 2) {
        const std::vector<TopoDS_Shape> selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
        if (selected.size() >= 2)
            m_sections = selected;
    }
    if (m_sections.size() < 2) {
        Warn(kLoftTooFew);
        return false;
    }
    if (HasDuplicateShapes(m_sections)) {
        Warn(kDuplicate);
        return false;
    }
    for (const TopoDS_Shape& section : m_sections) {
        if (HasSolidOrShell(section)) {
            Warn(kSolidSection);
            return false;
        }
        // A face is admitted here even when HasWireOrEdge finds nothing, and is left to the
        // ExtractSectionWire test below.
        if (!HasWireOrEdge(section) && !IsFace(section)) {
            Warn(kNoCurves);
            return false;
        }
        bool wire = false;
        // ExtractSectionWire is called here only as a test. A throw counts as no wire, so the user
        // gets kNoWire instead of an escaping exception.
        try {
            wire = !ExtractSectionWire(section).IsNull();
        } catch (...) {
            wire = false;
        }
        if (!wire) {
            Warn(kNoWire);
            return false;
        }
    }
    return true;
}

void LoftCommand::Execute()
{
    // Cleared first so that a failed run leaves no stale label for Undo and Redo to act on.
    m_resultLabel = TDF_Label();
    SetStatusCode(1);
    m_records.Clear();
    // The document is checked before CanExecute, so without a document the sections are never
    // taken from the selection.
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull()) {
        Warn(kLoftNoDocument);
        return;
    }
    if (!CanExecute())
        return;
    TopoDS_Shape result;
    TDF_Label label;
    // result and label are filled by reference inside the lambda and read after it only when made
    // is true.
    const bool made = RunInTransaction(
        [&](const Handle(TDocStd_Document)&) {
            std::vector<TopoDS_Shape> wires;
            for (const TopoDS_Shape& section : m_sections) {
                // The sections are extracted again here; CanExecute only tested that a wire comes
                // out.
                const TopoDS_Shape wire = ExtractSectionWire(section);
                if (wire.IsNull()) {
                    Warn(kInvalidSection);
                    return false;
                }
                wires.push_back(wire);
            }
            const std::vector<LoftCandidate> candidates =
                LoftCandidates(m_makeSolid, m_ruled, m_checkCompatibility, wires.size(), true);
            LoftCandidate accepted;
            bool refused = false;
            result = FirstAccepted(wires, candidates, &accepted, &refused);
            if (result.IsNull()) {
                Warn(refused ? kAllInvalid : kLoftFailed);
                return false;
            }
            // Reported as a message, not as a failure: a solid was asked for but only a surface
            // candidate was accepted.
            if (m_makeSolid && !accepted.makeSolid)
                Say(1, Tr(kFallback));

            // The label is looked up from the shape, so the shape has to be added to the document
            // first.
            SarnTopGUIManager::GetInstance()->AddShapeToDoc(result);
            ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
            label = labels->GetShapeLabel(result);
            if (label.IsNull()) {
                Warn(kRegister);
                return false;
            }
            labels->SetShapeName(&result, DefaultName("Loft"));
            labels->SetShapeDisplayMode(result, "surface");

            std::vector<TDF_Label> inputs;
            // Sections without a label are skipped, so the feature can list fewer inputs than
            // there were sections. The rebuild then refuses fewer than two.
            for (const TDF_Label& input : LabelsOf(m_sections)) {
                if (!input.IsNull())
                    inputs.push_back(input);
            }
            FeatureParams params;
            // The accepted candidate's makeSolid is stored rather than the request, so after a
            // surface fallback the rebuild lofts a surface. ruled and checkCompatibility are
            // stored as they were requested.
            params.insert(QStringLiteral("makeSolid"), accepted.makeSolid);
            params.insert(QStringLiteral("ruled"), m_ruled);
            params.insert(QStringLiteral("checkCompatibility"), m_checkCompatibility);
            // Recorded over the plain record of the new shape, so that the loft rebuilds.
            m_records.Add(kType, kType, label, inputs, params, &LoftCommand::RebuildFromParams);
            return true;
        },
        kLoftOcc, kLoftUnknown);
    if (!made) {
        // Records added inside the lambda are forgotten and cleared, so neither Undo nor a later
        // run acts on them.
        m_records.Forget();
        m_records.Clear();
        return;
    }
    m_resultLabel = label;
    SelectShapes({result});
    RefreshWithSelection();
    // Status 0 is set only here, after the result has been selected; every earlier return leaves
    // status 1.
    SetStatusCode(0);
}

bool LoftCommand::Undo()
{
    // The feature is forgotten only after the document step succeeds, which keeps the records and
    // the document in step.
    if (!NewResultDocumentStep(this, m_resultLabel, true, kLoftStepTexts))
        return false;
    m_records.Forget();
    return true;
}

bool LoftCommand::Redo()
{
    if (!NewResultDocumentStep(this, m_resultLabel, false, kLoftStepTexts))
        return false;
    // RecordAgain registers the records kept since Execute once more, after the result has
    // returned to its label.
    m_records.RecordAgain();
    return true;
}

bool LoftCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        // The inputs are the feature's recorded labels, so the rebuild lofts their current shapes,
        // not the shapes of the first run.
        const std::vector<TDF_Label> inputs = RebuildInputLabels(label);
        if (inputs.size() < 2)
            return false;
        const bool solid = BoolParam(params, "makeSolid", true);
        const bool ruled = BoolParam(params, "ruled", false);
        // These fallbacks match the member defaults. On the candidate path the compatibility flag
        // is still limited by LoftCandidates to four or more sections.
        const bool compatible = BoolParam(params, "checkCompatibility", true);

        std::vector<TopoDS_Shape> sections;
        bool points = false;
        for (const TopoDS_Shape& shape : ShapesOf(inputs)) {
            if (shape.IsNull() || HasSolidOrShell(shape))
                return false;
            if (shape.ShapeType() == TopAbs_VERTEX) {
                // An input that shrank to a point closes the loft there.
                sections.push_back(shape);
                points = true;
                continue;
            }
            if (!HasWireOrEdge(shape) && !IsFace(shape))
                return false;
            const TopoDS_Shape wire = ExtractSectionWire(shape);
            if (wire.IsNull())
                return false;
            sections.push_back(wire);
        }
        // Duplicates are checked on the extracted wires and vertices, not on the input shapes.
        if (sections.size() < 2 || HasDuplicateShapes(sections))
            return false;

        TopoDS_Shape rebuilt;
        if (points) {
            // With a vertex among the sections, one ThruSections attempt with the recorded flags
            // replaces the candidate list, and the compatibility flag applies whatever the section
            // count.
            rebuilt = ThruSections(sections, solid, ruled, compatible, false);
            if (rebuilt.IsNull() || !IsAcceptedLoftResult(rebuilt, solid))
                return false;
        } else {
            // A solid stays a solid: no surface fallback here.
            rebuilt = FirstAccepted(sections, LoftCandidates(solid, ruled, compatible, sections.size(), false),
                                    nullptr, nullptr);
            if (rebuilt.IsNull() && solid) {
                // A last try for a solid: a wires-only skin, kept only when it is valid and holds
                // at least one solid.
                rebuilt = ThruSections(sections, true, ruled, compatible, true);
                const ShapeStats stats = CollectShapeStats(rebuilt);
                if (!stats.valid || stats.solidCount < 1)
                    rebuilt.Nullify();
            }
        }
        if (rebuilt.IsNull())
            return false;
        // Any failure above returns false before this point, so the label is written only with an
        // accepted shape.
        return StoreRebuiltShape(label, rebuilt);
    });
}
