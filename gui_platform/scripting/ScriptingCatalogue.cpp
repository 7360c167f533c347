/*
 * Holds the scripting help table and answers two questions from it: which commands exist, and what
 * help a name has. HelpEntries builds the table once, each entry pairing one or more names with a
 * single text. AddHelpTexts flattens the table into a name-to-text map, and CommandHelp reads such
 * a map, so the map must be filled before lookups can return table texts. AvailableCommands merges
 * the factory, edit and dispatcher name lists in that order, keeping each name at its first place.
 * When the map has no exact entry, CommandHelp still answers view and fit names in any letter case
 * from the two texts kept in this file.
 */
#include "ScriptingCatalogue.h"

#include <QSet>

namespace ScriptingCatalogue {

namespace {

// Same text as the table's View/SetView entry. CommandHelp returns it for VIEW or SETVIEW in any
// letter case, with surrounding spaces allowed, once the exact-name map lookup has failed, e.g.
// for "setview".
const QString kViewHelp = QStringLiteral(
    "Set view orientation. Parameters: preset/view in {ISO, XY, XZ, YX, ZX, ZY, "
    "RESETCAMERA|FIT|FITALL|ZOOMALL|ZOOMEXTENTS}.");
// Same text as the table's fit entry; returned for any of the five fit names in any letter case
// when the map has no exact match.
const QString kFitHelp = QStringLiteral("Fit model in viewport (reset camera).");

} // namespace

// Built on the first call as a function-local static, which C++ initialises once even across
// threads, and kept for the life of the program, so the returned reference stays valid. Commands
// with two spellings list both, lower and upper camel case, so either finds the same text after
// AddHelpTexts; the trimmed free-form entry lists three names and the fit entry five.
const std::vector<HelpEntry>& HelpEntries()
{
    // The texts are part of the scripting interface: callers show them as they stand.
    static const std::vector<HelpEntry> entries = {
    {{"ImportGeometry"},
     "Import geometry via file dialog."},
    {{"ExportGeometry"},
     "Export geometry via file dialog (all shapes)."},
    {{"ExportGeometrySelection"},
     "Export selected shapes via file dialog."},
    {{"ExportStepReplayScript"},
     "Export a self-contained Python replay script from a STEP file. Parameters: stepFilePath, outputPath/filePath(optional), scope(auto|manifest|face|shell|solid), entityId(optional)."},
    {{"OpenProject"},
     "Open project via dialog."},
    {{"SaveProject"},
     "Save current project."},
    {{"CloseProject"},
     "Close current project."},
    {{"Undo"},
     "Undo last command."},
    {{"Redo"},
     "Redo last undone command."},
    {{"Box"},
     "Create a box shape. Parameters: x, y, z, length, width, height"},
    {{"Cylinder"},
     "Create a cylinder shape. Parameters: x, y, z, radius, height, angle"},
    {{"Sphere"},
     "Create a sphere shape. Parameters: x, y, z, radius"},
    {{"Torus"},
     "Create a torus shape. Parameters: x, y, z, radius, sweepRadius, angle1, angle2, angle3"},
    {{"Cone"},
     "Create a cone shape. Parameters: x, y, z, radius1, radius2, height"},
    {{"Line"},
     "Create line primitive."},
    {{"Arc"},
     "Create arc edge primitive from 3 points. Parameters: x1, y1, z1, x2, y2, z2, x3, y3, z3"},
    {{"Circle"},
     "Create circle edge primitive. Parameters: x, y, z, radius"},
    {{"Ellipse"},
     "Create ellipse edge primitive. Parameters: x, y, z, majorRadius, minorRadius"},
    {{"Bezier"},
     "Create Bezier edge primitive. Parameters: points([[x,y,z],...])"},
    {{"Rectangle"},
     "Create rectangle face primitive. Parameters: x, y, z, length, width"},
    {{"Polygon"},
     "Create regular polygon wire primitive. Parameters: baseX, baseY, baseZ, secondX, secondY, secondZ, edgeCount"},
    {{"Polyhedron"},
     "Create polyhedron primitive."},
    {{"Unite"},
     "Unite multiple shapes into one. Parameters: shapeNames (list of shape names)"},
    {{"Subtract"},
     "Subtract shape2 from shape1. Parameters: shape1, shape2 (shape names)"},
    {{"Common"},
     "Find intersection of two shapes. Parameters: shape1, shape2 (shape names)"},
    {{"Chop"},
     "Chop shape1 by removing intersection with shape2. Parameters: shape1, shape2 (shape names)"},
    {{"Extrude"},
     "Extrude profiles by length and direction. Parameters: length, dir(x,y,z), shapes or selection"},
    {{"Revolve"},
     "Revolve profiles around axis. Parameters: angleDeg, axis(x,y,z), base(x,y,z), shapes or selection"},
    {{"Offset"},
     "Offset solids/surfaces. Parameters: distance, shapes or selection"},
    {{"Fillet"},
     "Fillet edges of solids. Parameters: radius, edgeRadii (list), shapes or selection"},
    {{"Chamfer"},
     "Chamfer edges of solids. Parameters: distance, edges (list of 0-based indices, omit for all), shapes or selection"},
    {{"Rotate"},
     "Rotate shapes around axis. Parameters: angleDeg, axis(x,y,z), base(x,y,z), shapes"},
    {{"Scale"},
     "Scale shapes around base point. Parameters: factor, base(x,y,z), shapes"},
    {{"Slice"},
     "Slice shapes by plane; keeps positive side of normal. Parameters: base(x,y,z), dir(x,y,z), shapes"},
    {{"Sweep"},
     "Sweep a section along a path. Parameters: section, path or shapes list/selection, optional twistAngle(deg), scaleLaw([start,end]|scalar)"},
    {{"Sweep2"},
     "Two-rail sweep. Parameters: rail1, rail2, sections(list), optional continuity(0/1/2)"},
    {{"Sew"},
     "Sew multiple shapes into one stitched result. Parameters: shapes(list), tolerance=1e-6, strictValidation=false"},
    {{"Loft"},
     "Loft through multiple sections. Parameters: sections(list), solid=true, ruled=false, checkCompatibility=true"},
    {{"AdvancedLoft"},
     "Advanced loft with profiles and guides. Parameters: name(optional), profiles(list), guides(list optional), solid=false, ruled=false, tolerance=1e-6, checkCompatibility=true, smoothing=true, continuity(0/1/2), maxDegree=8, parametrization(0/1/2), guideMode(0/1/2)"},
    {{"defineSurfaceFromPayload", "DefineSurfaceFromPayload"},
     "Replay surface definition from payload. Parameters: faces(list with surface payload) or surface(map), optional name."},
    {{"buildTrimmedFaceFromPayload", "BuildTrimmedFaceFromPayload"},
     "Replay trimmed face from payload. Plane faces prefer true trim-loop reconstruction and other surfaces fall back to carrier-face reconstruction."},
    {{"defineTrimLoopsFromPayload", "DefineTrimLoopsFromPayload"},
     "Replay trim loops from face payload. Parameters: faces(list with trim payload) or trim(map)."},
    {{"sewFacesFromPayload", "SewFacesFromPayload"},
     "Replay sew from payload. Parameters: faces(list with face payload), tolerance=1e-6, strictValidation=false."},
    {{"buildSolidFromReplay", "BuildSolidFromReplay"},
     "Replay generic solid build from face payloads. Parameters: faces(list with face payload), tolerance=1e-6, strictValidation=false."},
    {{"validateShellReplay", "ValidateShellReplay"},
     "Validate replay shell candidate from face payloads. Parameters: faces(list with face payload), tolerance=1e-6."},
    {{"validateSolidReplay", "ValidateSolidReplay"},
     "Validate replay solid candidate from face payloads. Parameters: faces(list with face payload), tolerance=1e-6."},
    {{"rebuildLoftFromFaces", "RebuildLoftFromFaces"},
     "Replay loft from face payload sections. Parameters: sections(list with face payload), guides(optional), solid=true."},
    {{"rebuildBooleanFromFaces", "RebuildBooleanFromFaces"},
     "Replay boolean cut from face payload groups. Parameters: operands(list with face payload), cuts(list with face payload)."},
    {{"rebuildSweepFromFaces", "RebuildSweepFromFaces"},
     "Replay heuristic sweep from face payload sections. Parameters: sections(list with face payload), optional guides(list)."},
    {{"rebuildRevolveFromFaces", "RebuildRevolveFromFaces"},
     "Replay heuristic revolve from face payload groups. Parameters: profileFaces(list), axisFaces(optional)."},
    {{"rebuildTrimmedFreeformFromFaces", "RebuildTrimmedFreeformFromFaces", "ReplayTrimmedFreeform"},
     "Replay trimmed freeform rebuild from face payload groups. Parameters: surfaceSets(list), trimBoundaries(list optional), trimmedFaces(optional)."},
    {{"extractSweepProfilesFromFaces", "ExtractSweepProfilesFromFaces"},
     "Extract sweep profile faces from replay payload and create a compound. Parameters: sections(list) or capFaces(list)."},
    {{"extractSweepGuidesFromFaces", "ExtractSweepGuidesFromFaces"},
     "Extract sweep guide wires/edges from replay payload and create a compound. Parameters: guides(list) or supportFaces(list)."},
    {{"extractLoftSectionsFromFaces", "ExtractLoftSectionsFromFaces"},
     "Extract loft section faces from replay payload and create a compound. Parameters: sections(list) or capFaces(list)."},
    {{"extractLoftRailsFromFaces", "ExtractLoftRailsFromFaces"},
     "Extract loft rail wires/edges from replay payload and create a compound. Parameters: guides(list) or supportFaces(list)."},
    {{"extractRevolveAxisFromFaces", "ExtractRevolveAxisFromFaces"},
     "Extract revolve axis curves from replay payload and create a compound. Parameters: axisFaces(list) or guides(list)."},
    {{"extractRevolveProfileFromFaces", "ExtractRevolveProfileFromFaces"},
     "Extract revolve profile faces from replay payload and create a compound. Parameters: profileFaces(list) or capFaces(list)."},
    {{"partitionBooleanOperandsFromFaces", "PartitionBooleanOperandsFromFaces"},
     "Extract boolean operand faces from replay payload and create a compound. Parameters: operands(list) or faces(list)."},
    {{"classifyBooleanRolesFromFaces", "ClassifyBooleanRolesFromFaces"},
     "Extract boolean cut faces from replay payload and create a compound. Parameters: cuts(list) or trimmedFaces(list)."},
    {{"extractFreeformSurfaceSetsFromFaces", "ExtractFreeformSurfaceSetsFromFaces"},
     "Extract freeform support faces from replay payload and create a compound. Parameters: surfaceSets(list) or supportFaces(list)."},
    {{"extractTrimmedBoundariesFromFaces", "ExtractTrimmedBoundariesFromFaces"},
     "Extract trimmed boundary wires from replay payload and create a compound. Parameters: trimBoundaries(list) or trimmedFaces(list)."},
    {{"ProjectCurveToSurface"},
     "Project curve onto surface. Parameters: curve(shape name), surface(shape name), direction(x,y,z optional, omit for normal projection)"},
    {{"ExtendSurface"},
     "Extend surface along boundary. Parameters: face(shape name), distance, edgeIndex(1=Umin,2=Umax,3=Vmin,4=Vmax,0=Umax), continuity(0/1/2)"},
    {{"TrimSurface"},
     "Trim surface by curve. Parameters: face(shape name), trimmingCurve(shape name), projectCurve(bool)"},
    {{"SurfaceNetwork"},
     "Build network surface from closed boundary shapes. Parameters: boundaries(list), continuityHint(0/1/2), constraints(list of maps)"},
    {{"CreateBSplineCurve", "BSpline"},
     "Create 3D B-Spline curve from points. Parameters: points([[x,y,z],...]), degree(1-25), periodic(bool)"},
    {{"Volume"},
     "Measure volume of one or more shapes. Parameters: shapes(list, optional uses selection)"},
    {{"Area"},
     "Measure area of one or more shapes. Parameters: shapes(list, optional uses selection)"},
    {{"Length"},
     "Measure linear length of exactly one curve-like shape. Parameters: shapes(list, optional uses selection)"},
    {{"Distance"},
     "Measure minimum distance between exactly two shapes. Parameters: shapes(list of 2, optional uses selection)"},
    {{"Angle"},
     "Measure angle between exactly two edge/curve-like shapes. Parameters: shapes(list of 2, optional uses selection)"},
    {{"MassProperties"},
     "Compute mass properties for exactly one shape. Parameters: shapes(list of 1, optional uses selection)"},
    {{"GlobalCollisionCheck"},
     "Run global collision detection. Parameters: shapes(list, optional uses all shapes), preset(default|fast|accurate|visualization), config({spaceIndex, bvhBuilder, coarseFilter, midPhase, finePhase, computeOverlapVolume, computeOverlapShape, enableContainment, maxThreads, fuzzyScale, ...})."},
    {{"CollisionConfiguration"},
     "Read/write the shared collision configuration used by GUI and scripts. Use setCollisionConfiguration({...}) or executeCommand(\"CollisionConfiguration\", {...}) with preset(default|fast|accurate|visualization) and config fields such as spaceIndex, bvhBuilder, coarseFilter, midPhase, finePhase, fuzzyScale, maxThreads."},
    {{"CompareShapeEquivalence"},
     "Compare two shapes for geometric equivalence. Parameters: source/sourceShape, candidate/candidateShape, relativeTolerance=1e-4, absoluteTolerance=1e-6."},
    {{"RunStepReplayAcceptance"},
     "Run minimal STEP replay acceptance for a single-solid model. Parameters: stepFilePath, scope(auto|solid), entityId(optional), relativeTolerance=1e-4, absoluteTolerance=1e-6."},
    {{"RunStepReplayAcceptanceBatch"},
     "Run STEP replay acceptance on multiple STEP files. Parameters: stepFilePaths(list), scope(auto|solid), relativeTolerance=1e-4, absoluteTolerance=1e-6."},
    {{"OffsetCurve"},
     "Offset planar curve. Parameters: curve(shape name), distance"},
    {{"ExtendCurve"},
     "Extend curve at end. Parameters: curve, distance, atEnd(true=end)"},
    {{"TrimCurve"},
     "Trim curve by parameter. Parameters: curve, u1, u2"},
    {{"BlendSurface"},
     "Blend surface between two edges. Parameters: edge1, edge2, continuity(0-2), influence(0-2)"},
    {{"Shell"},
     "Shell (thicken) solids. Parameters: thickness, shapes or selection"},
    {{"Split"},
     "Split shapes by plane; outputs positive/negative halves and keeps both."},
    {{"Draft"},
     "Apply draft angle to selected or auto-detected faces. Parameters: angleDeg, base(x,y,z), dir(x,y,z), faceIndices/faces, shapes or selection"},
    {{"RefPlane"},
     "Create reference plane. Params: base(x,y,z), normal(x,y,z), size | or p1,p2,p3 (3 points) | or face+offset"},
    {{"RefAxis"},
     "Create reference axis. Params: p1(x,y,z), p2(x,y,z) | or base(x,y,z), dir(x,y,z), length"},
    {{"RefPoint"},
     "Create reference point. Params: x, y, z"},
    {{"Move"},
     "Move shapes by translation. Parameters: shapes, dx, dy, dz"},
    {{"Copy"},
     "Copy shapes with translation. Parameters: shapes, dx, dy, dz"},
    {{"Array"},
     "Linear array of shapes. Parameters: shapes, count, dx, dy, dz"},
    {{"CircularArray"},
     "Circular array of shapes. Parameters: shapes, count, center(x,y,z), axis(x,y,z), angleDeg"},
    {{"CurveDrivenArray"},
     "Array along curve. Parameters: shapes, curve(shape name), count, alignToTangent(bool)"},
    {{"FillPattern"},
     "Fill face with pattern. Parameters: shapes, face(shape name), spacingX, spacingY, patternType(0=grid,1=honeycomb)"},
    {{"Mirror"},
     "Mirror shapes by plane. Parameters: shapes, base(x,y,z), normal(x,y,z)"},
    {{"Delete"},
     "Delete top-level shapes, or delete selected faces from a solid/shell and keep the remaining open shell. Parameters: shapes"},
    {{"Visibility"},
     "Set shape visibility. Parameters: shapes, visible(bool)"},
    {{"Transparency"},
     "Set shape transparency (0-1). Parameters: shapes, value"},
    {{"Color"},
     "Set shape color. Parameters: shapes, r, g, b (0-1)"},
    {{"Material"},
     "Set shape material. Parameters: shapes, material (legacy alias: name)"},
    {{"EnableShape"},
     "Enable/disable shape. Parameters: shapes, enabled(bool)"},
    {{"MakeGroup"},
     "Group shapes. Parameters: shapes, name(optional)"},
    {{"NewProject"},
     "Create a new project."},
    {{"NewProjectCommand"},
     "Create a new project. (legacy alias)"},
    {{"View", "SetView"},
     "Set view orientation. Parameters: preset/view in {ISO, XY, XZ, YX, ZX, ZY, RESETCAMERA|FIT|FITALL|ZOOMALL|ZOOMEXTENTS}."},
    {{"ISO"},
     "Set view orientation to ISO."},
    {{"XY"},
     "Set view orientation to XY."},
    {{"XZ"},
     "Set view orientation to XZ."},
    {{"YX"},
     "Set view orientation to YX."},
    {{"ZX"},
     "Set view orientation to ZX."},
    {{"ZY"},
     "Set view orientation to ZY."},
    {{"ResetCamera", "FitView", "FitAll", "ZoomAll", "ZoomExtents"},
     "Fit model in viewport (reset camera)."},
    };
    // Every caller gets the same shared table, which is const and so unchanged after construction.
    return entries;
}

// Adds or overwrites one map key for each name of every entry and leaves all other keys as they
// were. Texts already set for names in the table are replaced, while unrelated names survive, and
// calling it twice on the same map gives the same map.
void AddHelpTexts(std::map<QString, QString>& helpTexts)
{
    for (const HelpEntry& entry : HelpEntries()) {
        // Plain assignment means that if a name appeared in more than one entry, the later entry's
        // text would win.
        for (const QString& name : entry.names)
            helpTexts[name] = entry.text;
    }
}

// Returns every name from the three lists once, in first-seen order: factory names, then edit
// names, then the fixed dispatcher names. For example, factory {Box, Undo} and edit {Undo, Fillet}
// give Box, Undo, Fillet, followed by Distance, Angle and the rest.
QStringList AvailableCommands(const QStringList& factoryNames, const QStringList& editNames)
{
    // Names added after the factory and edit lists, built once on first call. A name here that
    // also comes from the factory or edit list keeps its earlier position.
    static const QStringList dispatcherNames = {
        QStringLiteral("Distance"),
        QStringLiteral("Angle"),
        QStringLiteral("MassProperties"),
        QStringLiteral("CollisionConfiguration"),
        QStringLiteral("CompareShapeEquivalence"),
        QStringLiteral("RunStepReplayAcceptance"),
        QStringLiteral("RunStepReplayAcceptanceBatch"),
        QStringLiteral("ExportStepReplayScript"),
        QStringLiteral("View"),
        QStringLiteral("SetView"),
        QStringLiteral("ISO"),
        QStringLiteral("XY"),
        QStringLiteral("XZ"),
        QStringLiteral("YX"),
        QStringLiteral("ZX"),
        QStringLiteral("ZY"),
        QStringLiteral("ResetCamera"),
        QStringLiteral("FitView"),
        QStringLiteral("FitAll"),
        QStringLiteral("ZoomAll"),
        QStringLiteral("ZoomExtents"),
    };
    // The output keeps insertion order, which the set alone would not.
    QStringList names;
    // The set turns each membership test into a hash lookup instead of a scan of the output.
    // Comparison is exact, so "undo" and "Undo" would both be kept.
    QSet<QString> seen;
    // Iterating over pointers fixes the order of the three lists and avoids copying them.
    for (const QStringList* part : {&factoryNames, &editNames, &dispatcherNames}) {
        for (const QString& name : *part) {
            if (seen.contains(name))
                continue;
            seen.insert(name);
            // Appending only on first sight keeps the list free of duplicates and leaves each name
            // where it first appeared.
            names.append(name);
        }
    }
    return names;
}

// Looks the name up exactly as given first, so AddHelpTexts must have run on helpTexts for table
// texts to be found. Only view and fit names have a fallback; any other unknown name, or a known
// one in a different letter case such as "box", gets the not-available message.
QString CommandHelp(const std::map<QString, QString>& helpTexts, const QString& name)
{
    const auto it = helpTexts.find(name);
    if (it != helpTexts.end())
        return it->second;
    // Trimming and upper-casing make the fallbacks ignore case and surrounding spaces: " iso "
    // becomes ISO and matches the planes list.
    const QString upper = name.trimmed().toUpper();
    if (upper == QLatin1String("VIEW") || upper == QLatin1String("SETVIEW"))
        return kViewHelp;
    static const QStringList planes = {QStringLiteral("ISO"), QStringLiteral("XY"), QStringLiteral("XZ"),
                                       QStringLiteral("YX"),  QStringLiteral("ZX"), QStringLiteral("ZY")};
    // The reply uses the upper-cased name, so "xy" gives "Set view orientation to XY.", the same
    // text the table holds for XY.
    if (planes.contains(upper))
        return QStringLiteral("Set view orientation to %1.").arg(upper);
    static const QStringList fits = {QStringLiteral("RESETCAMERA"), QStringLiteral("FITVIEW"),
                                     QStringLiteral("FITALL"), QStringLiteral("ZOOMALL"),
                                     QStringLiteral("ZOOMEXTENTS")};
    // Tested after the planes, though the two lists share no name, so the order does not change
    // any answer.
    if (fits.contains(upper))
        return kFitHelp;
    // The message quotes the name as passed, untrimmed and in its own case.
    return QStringLiteral("No help available for command: %1").arg(name);
}

} // namespace ScriptingCatalogue
