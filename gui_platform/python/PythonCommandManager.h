/*
 * Declares the scripting object as a non-copyable QObject whose only data member is a unique_ptr
 * to its private record, with two factory lookups for C++ callers and a long block of public slots
 * that Qt's meta-object system can call by name. Most creation and modelling slots take the name
 * of the result first and return a QString, queries return numbers, maps or lists, and actions
 * return bool. Trailing default arguments on many slots let a script caller pass only the leading
 * values, because moc registers a callable variant for each omittable trailing argument.
 */
#pragma once
// The scripting object "CAD": the modeller's command surface for Python, the automation
// service and the assistant. Each instance owns its registry of named command factories, its
// own command history (apart from the application's undo stack) and the results of its last
// named command; nothing is shared between instances but the process-wide services the
// commands use. GUI thread only.
//
// The construction, the registry and createCommand live here (PythonCommandManager.cpp,
// PythonCommandRegistry.cpp); the slots callable from Python are declared below family by
// family, each family in its own source under gui_platform/scripting/.

#include "ovra_gui_platform_export.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <TopoDS_Shape.hxx>

#include <memory>

// Forward declarations are enough because the header names these types only in return types,
// references and the unique_ptr member.
class IUICommand;
class PythonCommandManagerPrivate;

class OVRA_GUI_PLATFORM_EXPORT PythonCommandManager : public QObject
{
    Q_OBJECT

public:
    // Qt parenting makes the parent delete this object; the constructor allocates the record and
    // then fills the registry, so both lookups work as soon as it returns.
    explicit PythonCommandManager(QObject* parent = nullptr);
    // Declared here but defaulted where the private record's type is complete, because
    // unique_ptr's default deleter needs the full type; defaulting it inline in this header would
    // be ill-formed for any includer without that type.
    ~PythonCommandManager() override;

    // With the copy operations declared, even as deleted, no move constructor or move assignment
    // is generated either, so an instance can be neither copied nor moved.
    PythonCommandManager(const PythonCommandManager&) = delete;
    PythonCommandManager& operator=(const PythonCommandManager&) = delete;

    // A new command of the named factory, owned by the caller and not yet executed; null for
    // a name that is not registered. The lookup is exact and case-sensitive; the five
    // parameter-editing names ("BoxEdit", ...) are not found here.
    std::unique_ptr<IUICommand> createCommand(const QString& name) const;
    // A new editing command ("BoxEdit", "CylinderEdit", "SphereEdit", "TorusEdit",
    // "ConeEdit") for the shape to edit; null for any other name.
    std::unique_ptr<IUICommand> createEditCommand(const QString& name, const TopoDS_Shape& shape) const;

    // The private record, for the family sources and the dispatcher's argument blocks (which
    // include internal/PythonCommandManagerPrivate.h); not part of the scripting surface.
    PythonCommandManagerPrivate& record() { return *m_d; }
    // Both overloads dereference m_d without a check; the constructor always sets it, so the
    // reference stays valid for the object's lifetime.
    const PythonCommandManagerPrivate& record() const { return *m_d; }

public Q_SLOTS:
    // ---- slots of the scripting families (gui_platform/scripting/) ----------------------
    // ---- frame and history (ScriptingFrame.cpp) --------------------------------------------
    bool executeCommand(QString commandName, QVariantMap parameters);
    void resetCommandHistory();
    bool undo();
    bool redo();
    // Being const only stops changes to the object's own members, here and in every const slot
    // below; m_d's target stays writable from const code, because unique_ptr does not pass
    // constness on to what it points to.
    QString getLastErrorDetail() const;
    // Returns the OCCT shape by value; copying a TopoDS_Shape shares the underlying topology
    // rather than duplicating the geometry.
    TopoDS_Shape getShapeByName(QString name) const;
    bool renameShape(QString oldName, QString newName);
    // ---- catalogue (ScriptingFrame.cpp) -----------------------------------------------------
    QStringList getAvailableCommands() const;
    QString getCommandHelp(QString commandName) const;
    // ---- primitives and curves (CreationMethods.cpp) ----------------------------------------
    QString createBox(QString name, double length, double width, double height);
    // The At variants add an explicit position; the plain createBox, createCylinder, createSphere,
    // createCone and createTorus take only the result name and the dimensions.
    QString createBoxAt(QString name, double x, double y, double z, double length, double width, double height);
    QString createCylinder(QString name, double radius, double height);
    // The angle default of 360 matches the default of PythonCADCommands::createCylinder.
    QString createCylinderAt(QString name, double x, double y, double z, double radius, double height,
                             double angle = 360.0);
    QString createSphere(QString name, double radius);
    QString createSphereAt(QString name, double x, double y, double z, double radius);
    QString createCone(QString name, double radius1, double radius2, double height);
    QString createConeAt(QString name, double x, double y, double z, double radius1, double radius2, double height);
    QString createTorus(QString name, double radius, double sweepRadius);
    // The three angle defaults, -180, 180 and 360, are the same as those of
    // PythonCADCommands::createTorus.
    QString createTorusAt(QString name, double x, double y, double z, double radius, double sweepRadius,
                          double angle1 = -180.0, double angle2 = 180.0, double angle3 = 360.0);
    QString createLineAt(QString name, double x1, double y1, double z1, double x2, double y2, double z2);
    QString createCircleAt(QString name, double x, double y, double z, double radius);
    QString createRectangleAt(QString name, double x, double y, double z, double length, double width);
    // Takes three points as nine coordinates, with each point's x, y and z together.
    QString createArcAt(QString name, double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                        double y3, double z3);
    QString createEllipseAt(QString name, double x, double y, double z, double majorRadius, double minorRadius);
    QString createBezierCurve(QString name, QVariantList points);
    QString createPolygonAt(QString name, double baseX, double baseY, double baseZ, double secondX, double secondY,
                            double secondZ, int edgeCount);
    // Degree 3 and a non-periodic curve are the defaults; the points arrive as a QVariantList, as
    // they do for createBezierCurve.
    QString createBSplineCurve(QString name, QVariantList points, int degree = 3, bool periodic = false);
    // ---- Booleans (BooleanMethods.cpp) ------------------------------------------------------
    QString uniteShapes(QString name, QString shape1, QString shape2);
    // Each Boolean comes as two overloads, one taking two names and one taking a list; a call by
    // name through the meta-object system picks the overload whose argument types match.
    QString uniteShapes(QString name, QStringList shapes);
    QString subtractShapes(QString name, QString shape1, QString shape2);
    QString subtractShapes(QString name, QStringList shapes);
    QString commonShapes(QString name, QString shape1, QString shape2);
    QString commonShapes(QString name, QStringList shapes);
    QString chopShapes(QString name, QString shape1, QString shape2);
    QString chopShapes(QString name, QStringList shapes);
    // ---- transforms (TransformMethods.cpp) --------------------------------------------------
    QString rotateShapes(QString name, QStringList shapes, double angleDeg, double axisX, double axisY, double axisZ,
                         double baseX = 0.0, double baseY = 0.0, double baseZ = 0.0);
    // Rotation and scaling default their base point to the origin; sliceShapes and splitShapes
    // have no defaults, so their base point and direction must always be passed.
    QString scaleShapes(QString name, QStringList shapes, double factor, double baseX = 0.0, double baseY = 0.0,
                        double baseZ = 0.0);
    // Mirroring takes no result name and returns a QStringList where the other transforms return
    // one QString; its defaults are the origin as base and +X as direction.
    QStringList mirrorShapes(QStringList shapes, double baseX = 0.0, double baseY = 0.0, double baseZ = 0.0,
                             double dirX = 1.0, double dirY = 0.0, double dirZ = 0.0);
    QString sliceShapes(QString name, QStringList shapes, double baseX, double baseY, double baseZ, double dirX,
                        double dirY, double dirZ);
    QString splitShapes(QString name, QStringList shapes, double baseX, double baseY, double baseZ, double dirX,
                        double dirY, double dirZ);
    // ---- views, selection and visibility (ViewMethods.cpp) ----------------------------------
    bool setView(QString preset);
    // Six fixed-preset slots sit beside setView(preset), each taking no arguments and returning
    // bool.
    bool setISOView();
    bool setXYView();
    bool setXZView();
    bool setYXView();
    bool setZXView();
    bool setZYView();
    bool resetCameraView();
    bool beginDeferredViewerBatch();
    bool endDeferredViewerBatch();
    QStringList getSelectedShapeNames() const;
    bool clearSelection();
    // replace defaults to true, so a call that passes only names takes the replacing form.
    bool selectShapeNames(QStringList names, bool replace = true);
    bool hideSelectedShapes();
    bool showSelectedShapes();
    bool showOnlySelectedShapes();
    bool showAllShapes();
    // ---- measurements and queries (MeasurementMethods.cpp) ----------------------------------
    double measureArea(QStringList shapes = QStringList());
    // Each of the three measurements takes an optional list of shape names, empty by default, and
    // returns one double for the whole call.
    double measureVolume(QStringList shapes = QStringList());
    double measureLength(QStringList shapes = QStringList());
    double shapeDistance(QString name1, QString name2);
    double shapeAngle(QString edgeName1, QString edgeName2);
    QVariantMap shapeMassProperties(QString name);
    QVariantMap getLastMeasurement() const;
    double shapeVolume(QString name);
    double shapeArea(QString name);
    bool shapeVisible(QString name);
    QVariantMap shapeBoundingBox(QString name);
    QVariantMap shapeTopologyInfo(QString name);
    QVariantList shapeFaceInfo(QString name);
    // ---- collision (CollisionMethods.cpp) ----------------------------------------------------
    QVariantMap globalCollisionCheck(QStringList shapes = QStringList(), QVariantMap options = QVariantMap());
    QVariantMap getLastCollisionCheck() const;
    // The configuration pair reads and writes the options as a QVariantMap, the same type that
    // globalCollisionCheck takes on each call, empty by default.
    QVariantMap getCollisionConfiguration() const;
    bool setCollisionConfiguration(QVariantMap options);
    // ---- parameter edits (ParameterEditMethods.cpp) -------------------------------------------
    bool editShape(QString shapeName, QVariantMap newParameters);
    // Edits one named property with a QVariant value, while editShape takes a whole map of new
    // parameters.
    bool updateCylinderProperty(QString shapeName, QString propertyName, QVariant value);
    // ---- shape equivalence (EquivalenceMethods.cpp) ------------------------------------------
    QVariantMap compareShapeEquivalence(QString sourceShapeName, QString candidateShapeName,
                                        double relativeTolerance = 1e-4, double absoluteTolerance = 1e-6) const;
    QVariantMap getLastShapeEquivalence() const;
    // ---- STEP replay acceptance (AcceptanceMethods.cpp) --------------------------------------
    QVariantMap runStepReplayAcceptance(QString stepFilePath, QString scope = QStringLiteral("auto"),
                                        qulonglong entityId = 0, double relativeTolerance = 1e-4,
                                        double absoluteTolerance = 1e-6);
    // The batch form takes a list of file paths and no entity id, but keeps the scope default
    // "auto" and the tolerances of 1e-4 relative and 1e-6 absolute used by the single-file form
    // and by compareShapeEquivalence.
    QVariantMap runStepReplayAcceptanceBatch(QStringList stepFilePaths, QString scope = QStringLiteral("auto"),
                                             double relativeTolerance = 1e-4, double absoluteTolerance = 1e-6);
    QVariantMap getLastStepReplayAcceptance() const;
    QVariantMap getLastStepReplayAcceptanceBatch() const;
    // ---- surface building, continuity, healing, analyses, feature history, assembly -------
    // ---- blend, patch, fill-hole and surface network (SurfaceBuildMethods.cpp) ------------
    QString blendSurfaceShape(QString name, QString edge1ShapeName, QString edge2ShapeName, int continuity = 0,
                              double influence = 1.0, QString supportFace1Name = QString(),
                              QString supportFace2Name = QString());
    // Interior points default to an empty list, stiffness to 1.0 and continuity to 1, whereas
    // blendSurfaceShape defaults its continuity to 0.
    QString patchSurfaceShape(QString name, QString boundaryShapeName, QVariantList interiorPoints = QVariantList(),
                              double stiffness = 1.0, int continuity = 1);
    QString fillHoleFromShape(QString name, QString boundaryShapeName, int continuityHint = 1,
                              QVariantList constraints = QVariantList());
    // Takes several boundary names where fillHoleFromShape takes one; both default continuityHint
    // to 1 and constraints to an empty list.
    QString buildSurfaceNetwork(QString name, QStringList boundaryShapeNames, int continuityHint = 1,
                                QVariantList constraints = QVariantList());
    // ---- continuity (ContinuityMethods.cpp) -------------------------------------------------
    QVariantMap evaluateFaceContinuity(QString faceAName, QString faceBName, double tolerance = 1e-6) const;
    // Both continuity slots are const and default the tolerance to 1e-6; the shape-wide form
    // returns a QVariantList rather than a single map.
    QVariantList evaluateShapeAdjacencyContinuity(QString shapeName, double tolerance = 1e-6) const;
    // ---- seam healing (SeamHealingMethods.cpp) -------------------------------------------------
    QVariantMap healSurfaceSeams(QString name, QStringList shapes, double tolerance = 1e-6,
                                 bool strictValidation = false, double continuityTolerance = 1e-6);
    // Keeps the five leading parameters of healSurfaceSeams with the same defaults, and adds ratio
    // floors of 0.0 along with retry and reparameterization options.
    QVariantMap healSurfaceSeamsEx(QString name, QStringList shapes, double tolerance = 1e-6,
                                   bool strictValidation = false, double continuityTolerance = 1e-6,
                                   double minG1Ratio = 0.0, double minG2Ratio = 0.0, bool retryOnFail = true,
                                   double retryToleranceScale = 5.0, int maxRetries = 1,
                                   bool autoReparameterizeOnFail = false, double reparameterizeScale = 1.1);
    // Has the same parameter types as healSurfaceSeamsEx but other defaults: strict validation on,
    // ratio targets of 0.7 and 0.2 instead of 0.0, a retry scale of 4.0 instead of 5.0, two
    // retries instead of one, and reparameterization on with a scale of 1.2 instead of 1.1.
    QVariantMap autoHealSurfaceWorkflow(QString name, QStringList shapes, double tolerance = 1e-6,
                                        bool strictValidation = true, double continuityTolerance = 1e-6,
                                        double targetG1Ratio = 0.7, double targetG2Ratio = 0.2,
                                        bool retryOnFail = true, double retryToleranceScale = 4.0, int maxRetries = 2,
                                        bool autoReparameterizeOnFail = true, double reparameterizeScale = 1.2);
    // ---- surface-quality analyses and their colours (SurfaceAnalysisMethods.cpp) ----------------
    QVariantMap analyzeDraft(QString shapeName, double dirX, double dirY, double dirZ, double angleTol = 3.0,
                             int uSamples = 12, int vSamples = 12, int maxHotspots = 64);
    // Samples 24 by 24 by default and takes the checkerboard grid size as its last option, 0.5 by
    // default.
    QVariantMap analyzeEnvironmentReflection(QString shapeName, double viewDirX, double viewDirY, double viewDirZ,
                                             int uSamples = 24, int vSamples = 24,
                                             double checkerboardGridSize = 0.5);
    QVariantMap analyzeFaceCurvatureMap(QString faceName, int uSamples = 24, int vSamples = 24);
    QVariantMap analyzeFaceZebraMap(QString faceName, double viewDirX, double viewDirY, double viewDirZ,
                                    int uSamples = 24, int vSamples = 24, double stripeFrequency = 18.0);
    // Minimum radius and thickness share one signature, with a sample density of 24 and at most 32
    // hotspots by default, where analyzeDraft allows 64.
    QVariantMap analyzeMinRadius(QString shapeName, int sampleDensity = 24, int maxHotspots = 32);
    QVariantMap analyzeThickness(QString shapeName, int sampleDensity = 24, int maxHotspots = 32);
    // analysisType is free text chosen at run time; the direction defaults to (0, 0, 1) and the
    // sampling to 24 by 24.
    bool applyAnalysisColoring(QString shapeName, QString analysisType, double dirX = 0.0, double dirY = 0.0,
                               double dirZ = 1.0, int uSamples = 24, int vSamples = 24);
    bool clearAnalysisColoring(QString shapeName);
    // ---- feature history (FeatureHistoryMethods.cpp) -----------------------------------------
    QVariantList getAllFeatures() const;
    // Features are addressed either by shape name or by int id; only the id form offers suppress,
    // unsuppress, reorder and remove.
    QVariantMap getFeatureParameters(QString shapeName) const;
    QVariantMap getFeatureParametersById(int featureId) const;
    bool setFeatureParameters(QString shapeName, QVariantMap params);
    bool rebuildFeature(QString shapeName, QVariantMap newParams);
    bool rebuildFeatureById(int featureId, QVariantMap newParams);
    bool suppressFeatureById(int featureId);
    bool unsuppressFeatureById(int featureId);
    bool reorderFeatureById(int featureId, int newPosition);
    bool removeFeatureById(int featureId);
    // ---- assembly constraints and assembly tree (AssemblyMethods.cpp) -------------------------
    bool assemblyAddFixFromSelection();
    bool assemblyAddFixesFromSelection();
    bool assemblyAddCoincidentFromSelection();
    bool assemblyAddConcentricFromSelection();
    // No FromSelection slot takes shape names; only the distance and angle forms take a number.
    bool assemblyAddDistanceFromSelection(double distance);
    bool assemblyAddAngleFromSelection(double angleDeg);
    bool assemblyAddParallelFromSelection();
    bool assemblyRemoveConstraint(QString id);
    bool assemblyRemoveConstraints(QStringList ids);
    bool assemblySetConstraintEnabled(QString id, bool enabled);
    bool assemblySetConstraintsEnabled(QStringList ids, bool enabled);
    bool assemblyRefreshFixAnchors(QStringList ids);
    // This overload takes no ids, beside the list form above, so a meta-object call with no
    // arguments resolves here.
    bool assemblyRefreshFixAnchors();
    bool assemblyUpdateConstraintValue(QString id, double value);
    bool assemblyUpdateConstraintAxis(QString id, int axisHint);
    bool assemblyUndoConstraintChange();
    bool assemblyRedoConstraintChange();
    bool assemblySolve();
    bool assemblySaveConstraints(QString filePath);
    bool assemblyLoadConstraints(QString filePath);
    // The four sidecar slots accept an optional project path, an empty QString by default.
    bool assemblySaveProjectSidecar(QString projectPathOverride = QString());
    bool assemblySyncProjectSidecar(QString projectPathOverride = QString());
    bool assemblyLoadProjectSidecar(QString projectPathOverride = QString());
    bool assemblyAutoLoadProjectSidecar(QString projectPathOverride = QString());
    // The count, summary and validation text are const reads; assemblyClearConstraints returns
    // nothing, so a caller cannot learn from it whether anything was cleared.
    int assemblyConstraintCount() const;
    QString assemblyConstraintSummary() const;
    QString assemblyValidateConstraints() const;
    void assemblyClearConstraints();
    bool assemblyAutoSolveEnabled() const;
    void assemblySetAutoSolveEnabled(bool enabled);
    QVariantList getAssemblyConstraints() const;
    QVariantList getAssemblyTreeSnapshot() const;
    QString assemblyRememberedConstraintFile() const;
    void assemblySetRememberedConstraintFile(QString filePath);
    bool assemblyQuickSaveConstraints(QString rememberedPath = QString());
    bool assemblyQuickLoadConstraints(QString rememberedPath = QString());
    // A display name is the only input to both assembly creators; moving the selection takes the
    // target assembly's id as a string.
    bool assemblyCreateAssemblyFromSelection(QString displayName);
    bool assemblyCreateEmptyAssembly(QString displayName);
    bool assemblyMoveSelectionToAssembly(QString targetAssemblyId);
    bool assemblyResetTreeFromCurrentDocument();
    bool assemblyClearTreeSelection();
    bool assemblyOpenConstraintWindow();
    bool assemblyConstraintWindowVisible() const;
    // ---- end of the surface, history and assembly block ---------------------------------------
    // ---- lofts and sweeps (LoftSweepMethods.cpp) ---------------------------------------------
    QString loftShapes(QString name, QStringList sections, bool solid = true, bool ruled = false,
                       bool checkCompatibility = true);
    // Defaults solid to false, where loftShapes defaults it to true; guides default to an empty
    // list.
    QString advancedLoftShapes(QString name, QStringList profiles, QStringList guides = QStringList(),
                               bool solid = false, bool ruled = false, double tolerance = 1e-6);
    // Keeps the six parameters above with the same defaults, and adds compatibility checking,
    // smoothing, continuity 1, a maximum degree of 8 and int codes for parametrization and guide
    // mode.
    QString advancedLoftShapesEx(QString name, QStringList profiles, QStringList guides = QStringList(),
                                 bool solid = false, bool ruled = false, double tolerance = 1e-6,
                                 bool checkCompatibility = true, bool smoothing = true, int continuity = 1,
                                 int maxDegree = 8, int parametrization = 1, int guideMode = 1);
    // scaleLaw is a QVariant whose default is an invalid, empty variant; the twist defaults to
    // 0.0.
    QString sweepShape(QString name, QString sectionShape, QString pathShape, double twistAngle = 0.0,
                       QVariant scaleLaw = QVariant());
    QString sweep2Shape(QString name, QString rail1, QString rail2, QStringList sections, int continuity = 1);
    // The edit forms repeat the loft and sweep parameter lists and defaults, but they name an
    // existing target and return bool instead of a new name.
    bool editLoftShape(QString targetShapeName, QStringList sections, bool solid = true, bool ruled = false,
                       bool checkCompatibility = true);
    bool editSweepShape(QString targetShapeName, QString sectionShape, QString pathShape, double twistAngle = 0.0,
                        QVariant scaleLaw = QVariant());
    // ---- sew, shell, draft and offset (SolidFeatureMethods.cpp) ------------------------------
    QString sewShapes(QString name, QStringList shapes, double tolerance = 1e-6, bool strictValidation = false);
    QString shellShapes(QString name, QStringList shapes, double thickness);
    // This overload adds a list of face indices, which the three-argument form does not take.
    QString shellShapes(QString name, QStringList shapes, double thickness, QVariantList faceIndices);
    // Draft requires all of its angle, base and direction values; none has a default.
    QString draftShapes(QString name, QStringList shapes, double angleDeg, double baseX, double baseY, double baseZ,
                        double dirX, double dirY, double dirZ);
    QString offsetShape(QString name, QString shapeName, double distance);
    // ---- curve and surface edits (SurfaceEditMethods.cpp) ------------------------------------
    QString extendCurve(QString name, QString curveShape, double distance, bool atEnd = true);
    QString offsetCurve(QString name, QString curveShape, double distance);
    // Trimming takes two doubles, u1 and u2; extendCurve defaults atEnd to true.
    QString trimCurve(QString name, QString curveShape, double u1, double u2);
    QString extendSurface(QString name, QString faceShape, double distance, int edgeIndex = 0, int continuity = 1);
    // The direction defaults to the zero vector (0, 0, 0).
    QString projectCurveToSurface(QString name, QString curveShape, QString surfaceShape, double dirX = 0.0,
                                  double dirY = 0.0, double dirZ = 0.0);
    QString trimSurfaceShape(QString name, QString faceName, QString trimmingCurveName, bool projectCurve = true);
    QString intersectSurfacesShape(QString name, QString shape1Name, QString shape2Name);
    // ---- NURBS surfaces (NurbsSurfaceMethods.cpp) ----------------------------------------------
    QString createNurbsSurfaceFromControlGrid(QString name, QVariantList controlGrid, int degreeU = 3,
                                              int degreeV = 3);
    // The control point indices are ints whose parameter names mark them as one-based, and the
    // move is given as a displacement dx, dy, dz.
    bool moveNurbsControlPoint(QString faceName, int uIndex1Based, int vIndex1Based, double dx, double dy, double dz);
    bool pushPullFaceNormal(QString faceName, double distance);
    bool reparameterizeNurbsSurface(QString faceName, double uMin, double uMax, double vMin, double vMax);

private:
    // Fills the factory maps and the help texts once, from the constructor.
    void registerCommands();

    // The counts and ratios of the continuity levels in a list of continuity maps (seam healing).
    static QVariantMap continuitySummaryToVariantMap(const QVariantList& pairs);

    // The record behind every instance (internal/PythonCommandManagerPrivate.h); created
    // by the constructor, deleted with the object together with the commands of its history.
    std::unique_ptr<PythonCommandManagerPrivate> m_d;
};
