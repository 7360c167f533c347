/*
 * Reports on the named shapes of the current document for automation callers: which exist, which
 * are only hidden feature inputs and which are missing, plus each shape's geometry and display
 * state. Names come from the labels ShapeLabelMgr holds. ShapeNameIndex reads them in one pass, so
 * every lookup through one index sees the same set of names. A shape counts as hidden when it is
 * invisible and FeatureHistoryManager reports its label as input of some feature.
 * snapshotShapeNames is meant to be taken before a change and handed to collectNewShapeNames after
 * it.
 */
#include "AutomationShapeStatus.h"

#include "FeatureHistoryManager.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"

#include <QVariantList>

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>


namespace AutomationShapes {

namespace {

QString labelName(ShapeLabelMgr& labels, const TDF_Label& label)
{
    return QString::fromStdString(labels.GetShapeNameByLabel(label));
}

QStringList sortedCopy(QStringList names)
{
    // Case-sensitive order compares code points, so uppercase sorts first: "Wing" comes before
    // "body".
    names.sort(Qt::CaseSensitive);
    return names;
}

double boundOf(const QVariantMap& box, const char* key)
{
    // A missing or non-numeric key reads as 0.0, so a box with xmin = 2 and no "xmax" gets size_x
    // = -2.
    return box.value(QLatin1String(key)).toDouble();
}

} // namespace

TopoDS_Shape shapeByName(const QString& name)
{
    // Blank names are answered without asking the manager; other names are passed on untrimmed, so
    // " A" and "A" are different lookups.
    if (name.trimmed().isEmpty())
        return TopoDS_Shape();
    return ShapeLabelMgr::GetInstance()->GetShapeByName(name.toStdString());
}

// A null shape and any visible shape never count. An invisible shape counts only when it has a
// label that some feature uses as input, so a shape hidden by hand and used by no feature is still
// present.
bool isHiddenFeatureInput(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    if (labels->GetShapeVisibilty(shape))
        return false;
    const TDF_Label label = labels->GetShapeLabel(shape);
    return !label.IsNull() && FeatureHistoryManager::GetInstance().IsInputOfAnyFeature(label);
}

// TDF_Tool::Entry writes the label's colon-separated tag path, such as "0:1:2"; a null label gives
// an empty reference instead.
QString labelEntry(const TDF_Label& label)
{
    if (label.IsNull())
        return QString();
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return QString::fromLatin1(entry.ToCString());
}

// Every named label, sorted, with repeated names kept and hidden feature inputs included;
// collectAllShapeNames is the filtered list.
QStringList sortedShapeNames()
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    QStringList names;
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const QString name = labelName(*labels, label);
        if (!name.isEmpty())
            names.append(name);
    }
    return sortedCopy(names);
}

QSet<QString> snapshotShapeNames()
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    QSet<QString> names;
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const QString name = labelName(*labels, label);
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

// Names now in the document that the snapshot lacks, sorted: snapshot {A, B} with current labels
// A, B, C gives ["C"]. A renamed shape shows up as new.
QStringList collectNewShapeNames(const QSet<QString>& snapshot)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    QStringList names;
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const QString name = labelName(*labels, label);
        if (!name.isEmpty() && !snapshot.contains(name))
            names.append(name);
    }
    return sortedCopy(names);
}

// Trims each name and keeps its first occurrence in input order: [" a", "b", "a ", ""] gives ["a",
// "b"].
QStringList uniqueTrimmedNames(const QStringList& names)
{
    QStringList unique;
    QSet<QString> taken;
    for (const QString& name : names) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty() || taken.contains(trimmed))
            continue;
        taken.insert(trimmed);
        unique.append(trimmed);
    }
    return unique;
}

void addBoundingBoxSizes(QVariantMap& box)
{
    // An empty box stays empty, so callers can still test isEmpty() for "no box".
    if (box.isEmpty())
        return;
    // Each size is max minus min: xmin = -1 and xmax = 3 give size_x = 4.
    box.insert(QStringLiteral("size_x"), boundOf(box, "xmax") - boundOf(box, "xmin"));
    box.insert(QStringLiteral("size_y"), boundOf(box, "ymax") - boundOf(box, "ymin"));
    box.insert(QStringLiteral("size_z"), boundOf(box, "zmax") - boundOf(box, "zmin"));
}

QString boundingBoxText(const QVariantMap& box)
{
    if (box.isEmpty())
        return QString();
    // Format 'g' with 15 significant digits, so 0.1 prints as "0.1" and 1e-20 keeps its exponent.
    const auto number = [&box](const char* key) { return QString::number(boundOf(box, key), 'g', 15); };
    return QStringLiteral("xmin=%1 xmax=%2 ymin=%3 ymax=%4 zmin=%5 zmax=%6")
        .arg(number("xmin"), number("xmax"), number("ymin"), number("ymax"), number("zmin"), number("zmax"));
}

// The names are fixed here, but shape() resolves each label at call time, so a shape added after
// construction is not found.
ShapeNameIndex::ShapeNameIndex()
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const std::string name = labels->GetShapeNameByLabel(label);
        if (name.empty())
            continue;
        // Filled with emplace, which for a standard map keeps the earlier label when a later one
        // has the same name.
        m_firstLabel.emplace(name, label);
        m_sortedNames.append(QString::fromStdString(name));
    }
    m_sortedNames.sort(Qt::CaseSensitive);
}

TopoDS_Shape ShapeNameIndex::shape(const QString& name) const
{
    if (name.trimmed().isEmpty())
        return TopoDS_Shape();
    // Exact match on the untrimmed name; trimming above only rejects blanks.
    const auto found = m_firstLabel.find(name.toStdString());
    if (found == m_firstLabel.end())
        return TopoDS_Shape();
    return ShapeLabelMgr::GetInstance()->GetShapeByLabel(found->second);
}

QStringList ShapeNameIndex::presentNames() const
{
    QStringList present;
    for (const QString& name : m_sortedNames) {
        const TopoDS_Shape shape = this->shape(name);
        if (!shape.IsNull() && !isHiddenFeatureInput(shape))
            present.append(name);
    }
    return present;
}

QStringList collectAllShapeNames()
{
    return ShapeNameIndex().presentNames();
}

QVariantMap buildShapeStatusRecord(PythonCommandManager& cad, const ShapeNameIndex& index, const QString& name)
{
    const QString trimmed = name.trimmed();
    // All six keys start out empty or false, so a missing shape still yields a record with the
    // same keys as the others.
    QVariantMap record{
        {QStringLiteral("shape"), trimmed},
        {QStringLiteral("shape_ref"), QString()},
        {QStringLiteral("exists"), false},
        {QStringLiteral("api_visible"), false},
        {QStringLiteral("document_exists"), false},
        {QStringLiteral("hidden_feature_input"), false},
    };
    const TopoDS_Shape shape = index.shape(trimmed);
    if (shape.IsNull())
        return record;

    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const bool hidden = isHiddenFeatureInput(shape);
    // document_exists holds for any resolved shape, while exists and api_visible negate the hidden
    // flag: a hidden feature input reads document_exists true and exists false.
    record.insert(QStringLiteral("document_exists"), true);
    record.insert(QStringLiteral("shape_ref"), labelEntry(labels->GetShapeLabel(shape)));
    record.insert(QStringLiteral("hidden_feature_input"), hidden);
    record.insert(QStringLiteral("exists"), !hidden);
    record.insert(QStringLiteral("api_visible"), !hidden);

    // Box and topology come from the command manager by name; each is left out when that call
    // returns an empty map.
    QVariantMap box = cad.shapeBoundingBox(trimmed);
    addBoundingBoxSizes(box);
    if (!box.isEmpty())
        record.insert(QStringLiteral("bounding_box"), box);
    const QVariantMap topology = cad.shapeTopologyInfo(trimmed);
    if (!topology.isEmpty())
        record.insert(QStringLiteral("topology"), topology);

    record.insert(QStringLiteral("visible"), labels->GetShapeVisibilty(shape));
    record.insert(QStringLiteral("enabled"), labels->GetIsShapeEnabled(shape));
    record.insert(QStringLiteral("display_mode"),
                  QString::fromStdString(labels->GetShapeDisplayMode(shape)).trimmed().toLower());
    record.insert(QStringLiteral("material"), QString::fromStdString(labels->GetShapeMaterial(shape)));
    record.insert(QStringLiteral("transparency"), labels->GetShapeTransparent(shape));
    // The color key is added only when GetShapeColor reports success.
    double r = 0.0, g = 0.0, b = 0.0;
    if (labels->GetShapeColor(shape, r, g, b))
        record.insert(QStringLiteral("color"),
                      QVariantMap{{QStringLiteral("r"), r}, {QStringLiteral("g"), g}, {QStringLiteral("b"), b}});
    return record;
}

QVariantMap buildGeometryStatus(PythonCommandManager& cad, const QStringList& requested, const QStringList& result)
{
    const QStringList requestedNames = uniqueTrimmedNames(requested);
    const QStringList resultNames = uniqueTrimmedNames(result);
    // Requested names first, then result names not already requested: requested [A, B] and result
    // [B, C] track [A, B, C].
    const QStringList trackedNames = uniqueTrimmedNames(requestedNames + resultNames);
    // One index for the whole report, so records, selection and scene count all see the same
    // names.
    const ShapeNameIndex index;

    QStringList existing, hidden, missing;
    QVariantList records;
    records.reserve(trackedNames.size());
    for (const QString& name : trackedNames) {
        const QVariantMap record = buildShapeStatusRecord(cad, index, name);
        // Each tracked name lands in exactly one of the three lists, so their counts add up to
        // tracked_shape_count.
        if (record.value(QStringLiteral("exists")).toBool())
            existing.append(name);
        else if (record.value(QStringLiteral("document_exists")).toBool())
            hidden.append(name);
        else
            missing.append(name);
        records.append(record);
    }

    QStringList selected;
    for (const QString& name : cad.getSelectedShapeNames()) {
        const TopoDS_Shape shape = index.shape(name);
        if (!shape.IsNull() && !isHiddenFeatureInput(shape))
            selected.append(name);
    }

    const auto count = [](const QStringList& list) { return static_cast<qint64>(list.size()); };
    // scene_shape_count counts presentNames() over the whole document, independent of which names
    // were tracked.
    return {
        {QStringLiteral("requested_shape_names"), requestedNames},
        {QStringLiteral("requested_shape_count"), count(requestedNames)},
        {QStringLiteral("result_shape_names"), resultNames},
        {QStringLiteral("result_shape_count"), count(resultNames)},
        {QStringLiteral("tracked_shape_names"), trackedNames},
        {QStringLiteral("tracked_shape_count"), count(trackedNames)},
        {QStringLiteral("existing_shape_names"), existing},
        {QStringLiteral("existing_shape_count"), count(existing)},
        {QStringLiteral("hidden_shape_names"), hidden},
        {QStringLiteral("hidden_shape_count"), count(hidden)},
        {QStringLiteral("missing_shape_names"), missing},
        {QStringLiteral("missing_shape_count"), count(missing)},
        {QStringLiteral("shape_records"), records},
        {QStringLiteral("selected_shape_names"), selected},
        {QStringLiteral("selection_count"), count(selected)},
        {QStringLiteral("scene_shape_count"), static_cast<int>(index.presentNames().size())},
        {QStringLiteral("last_error_detail"), cad.getLastErrorDetail()},
    };
}

} // namespace AutomationShapes
