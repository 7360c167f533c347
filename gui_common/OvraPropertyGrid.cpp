/*
 * Shows a selection's attributes and parameters as Property/Value rows in a tree view over a
 * standard item model, and writes edits back. Each setter records the selection in m_shape,
 * m_label, m_featureId and m_object, clears the rows and adds new ones; m_items maps each row name
 * to its value cell. An edit raises itemChanged, which onItemChanged filters for repeats and
 * passes to handleItemChange. That routes the value to an attribute write through the runner, a
 * feature parameter edit or a primitive handler, and may queue a reload. Errors in filling or
 * editing are caught and dumped.
 */
#include "OvraPropertyGrid.h"

#include "DrawerOutput.h"
#include "FeatureHistoryManager.h"
#include "OvraObject.h"
#include "OvraPropertyItemDelegate.h"
#include "PropertyGridRows.h"
#include "ParameterDisplayNames.h"
#include "ShapeLabelMgr.h"

#include <QColor>
#include <QDebug>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <Standard_Failure.hxx>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <string>

namespace PDN = ParameterDisplayNames;

namespace {

// The colour the document gives a shape with no colour of its own, shown for a shape that
// has no label to read one from.
constexpr double kDefaultColour[3] = {0.7, 0.2, 0.8};

// Default rebuild runner: hands the feature id and the edited parameters to the feature history
// singleton and returns its result.
bool DefaultRebuild(int featureId, const QMap<QString, QVariant>& parameters)
{
    return FeatureHistoryManager::GetInstance().RebuildFeature(featureId, parameters);
}

// Default attribute runner: ignores the row name and runs the write, returning false when no write
// was given.
bool DefaultAttributeChange(const QString&, std::function<bool()> change)
{
    return change && change();
}

// The last cell handled and when: one state for the process (there is one grid).
struct RepeatFilter
{
    // Compared by address only; the pointer is never dereferenced.
    const QStandardItem* item = nullptr;
    std::chrono::steady_clock::time_point time;
};

RepeatFilter& LastHandled()
{
    // Function-local static, created on first use and shared by every grid instance.
    static RepeatFilter filter;
    return filter;
}

// Rows are about to be replaced: a new cell may be allocated where a handled one was, and
// must not be taken for it.
void ForgetLastHandled()
{
    LastHandled().item = nullptr;
}

void Dump(const std::string& text)
{
    // Passing the text through "%s" keeps any percent signs in it from being read as format
    // directives.
    DrawerOutput::GetInstance()->DumpMessage(2, "%s", text.c_str());
}

// Runs a step and turns anything it throws into a level-2 debug message: the fill's own
// sentence when it has one, else the exception's text. False when it threw.
template <typename Step>
bool Guarded(const char* fillMessage, Step&& step)
{
    std::string detail;
    try {
        step();
        return true;
    } catch (const std::string& text) {
        detail = text;
    } catch (const char* text) {
        // A thrown null pointer becomes an empty detail.
        detail = text != nullptr ? text : "";
    } catch (const Standard_Failure& failure) {
        detail = std::string(failure.DynamicType()->Name()) + ": "
                 + (failure.GetMessageString() != nullptr ? failure.GetMessageString() : "");
    } catch (const std::exception& e) {
        detail = e.what();
    } catch (...) {
        detail = "unknown exception";
    }
    // When a fill message is given, the caught detail is dropped. Only onItemChanged passes none,
    // so edits log the exception text itself.
    Dump(fillMessage != nullptr ? std::string(fillMessage) : detail);
    return false;
}

} // namespace

OvraPropertyGrid::OvraPropertyGrid(QFrame* parent) : QFrame(parent, Qt::WindowFlags())
{
    auto* layout = new QVBoxLayout(this);
    // The model and the view are children of the grid and are deleted with it.
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({tr("Property"), tr("Value")});
    m_treeView = new QTreeView(this);
    m_treeView->setModel(m_model);
    m_treeView->setAlternatingRowColors(true);
    // Any trigger, including a single click, opens the delegate's editor.
    m_treeView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_treeView->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_treeView->header()->setDefaultSectionSize(120);
    m_treeView->setItemDelegate(new OvraPropertyItemDelegate(this));
    layout->addWidget(m_treeView);
    // Runners start as the defaults above, and the setters put them back when given an empty
    // function.
    m_rebuildRunner = DefaultRebuild;
    m_attributeRunner = DefaultAttributeChange;
    // The filter is process-wide, so a new grid drops whatever cell an earlier grid handled last.
    ForgetLastHandled();
    // UniqueConnection keeps the slot from being wired twice.
    connect(m_model, &QStandardItemModel::itemChanged, this, &OvraPropertyGrid::onItemChanged,
            Qt::UniqueConnection);
}

OvraPropertyGrid::~OvraPropertyGrid()
{
    // The cells belong to the model; clearing the map only drops the pointers to them.
    m_shape.Nullify();
    m_items.clear();
}

void OvraPropertyGrid::setFeatureRebuildRunner(FeatureRebuildRunner runner)
{
    // An empty function falls back to the default, so the member is always callable.
    m_rebuildRunner = runner ? std::move(runner) : FeatureRebuildRunner(DefaultRebuild);
}

void OvraPropertyGrid::setAttributeChangeRunner(AttributeChangeRunner runner)
{
    m_attributeRunner = runner ? std::move(runner) : AttributeChangeRunner(DefaultAttributeChange);
}

void OvraPropertyGrid::addIndexedRow(const QString& name, const QVariant& value, OvraPropertyType type,
                                     const QStringList& options)
{
    auto* nameItem = new QStandardItem(name);
    // The name cell is plain. The value cell carries the type, and it gets enum choices only when
    // some are given.
    auto* valueItem = new OvraPropertyItem(name, value, type);
    if (type == OvraPropertyType::Enum && !options.isEmpty())
        valueItem->setOptions(options);
    m_model->appendRow({nameItem, valueItem});
    // A repeated name appends a second row, but the map keeps only the newest cell, so lookups by
    // that name reach the last row.
    m_items[name] = valueItem;
}

void OvraPropertyGrid::addProperty(const QString& name, const QVariant& value, OvraPropertyType type,
                                   const QStringList& options)
{
    addIndexedRow(name, value, type, options);
}

void OvraPropertyGrid::clearRows()
{
    // Rows are removed rather than the model reset, so that the root item (and any index
    // into it that a view still holds) stays valid.
    ForgetLastHandled();
    // The map is emptied before its cells are deleted with their rows.
    m_items.clear();
    m_model->removeRows(0, m_model->rowCount());
    // Dropping the columns and setting the two labels again restores the header after the removal.
    m_model->setColumnCount(0);
    m_model->setHorizontalHeaderLabels({tr("Property"), tr("Value")});
}

void OvraPropertyGrid::clear()
{
    clearRows();
    m_shape.Nullify();
    m_label = TDF_Label();
    // -1 marks that no feature is selected.
    m_featureId = -1;
    m_object = nullptr;
}

QVariant OvraPropertyGrid::getPropertyValue(const QString& name) const
{
    const auto it = m_items.constFind(name);
    // An unknown name gives an invalid QVariant.
    if (it == m_items.constEnd() || it.value() == nullptr)
        return {};
    return it.value()->data(Qt::EditRole);
}

void OvraPropertyGrid::updateProperty(const QString& name, const QVariant& value)
{
    const auto it = m_items.constFind(name);
    if (it != m_items.constEnd() && it.value() != nullptr)
        it.value()->setData(value, Qt::EditRole);
}

void OvraPropertyGrid::addCommonAttributeRows(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Rows are added in this order: name, colour, visibility, transparency, material, display
    // mode, enabled.
    addProperty(PDN::Name, QString::fromStdString(labels->GetShapeName(&shape)), OvraPropertyType::String);

    double red = kDefaultColour[0];
    double green = kDefaultColour[1];
    double blue = kDefaultColour[2];
    // Channels run 0 to 1 and are scaled and truncated to 0..255; for example, the default 0.7
    // gives 178.
    labels->GetShapeColor(shape, red, green, blue);
    addIndexedRow(PDN::Color, QColor(int(red * 255), int(green * 255), int(blue * 255), 255),
                  OvraPropertyType::Color);

    addProperty(PDN::Visible, labels->GetShapeVisibilty(shape), OvraPropertyType::Bool);
    addProperty(PDN::Transparent, labels->GetShapeTransparent(shape), OvraPropertyType::Double);
    addProperty(PDN::Material, QString::fromStdString(labels->GetShapeMaterial(shape)), OvraPropertyType::String);

    // Lower-cased so it matches one of the three enum choices below.
    const QString mode = QString::fromStdString(labels->GetShapeDisplayMode(shape)).toLower();
    qDebug() << "OvraPropertyGrid::setObject - DisplayMode:" << mode;
    qDebug() << "OvraPropertyGrid::setObject - Adding DisplayMode property with value:" << mode;
    addIndexedRow(PDN::DisplayMode, mode, OvraPropertyType::Enum,
                  {QStringLiteral("surface"), QStringLiteral("wireframe"), QStringLiteral("points")});

    addProperty(PDN::Enabled, labels->GetIsShapeEnabled(shape), OvraPropertyType::Bool);
}

void OvraPropertyGrid::setObject(TopoDS_Shape shape)
{
    m_label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    m_featureId = -1;
    m_shape = shape;
    m_object = nullptr;
    clearRows();
    if (m_shape.IsNull())
        return;
    // A throw stops the remaining steps; rows added before it stay, and the fill message is
    // dumped.
    Guarded("currentSelObject has error", [&]() {
        addCommonAttributeRows(m_shape);
        SetPropertyForPrimitive(m_shape);
        addFeatureParameterRows(m_label, -1);
    });
}

void OvraPropertyGrid::setObjectFromLabel(const TDF_Label& label, const TopoDS_Shape& shape)
{
    m_featureId = -1;
    m_label = label;
    m_shape = shape;
    m_object = nullptr;
    clearRows();
    // A null label shows no rows, even when a shape is given.
    if (m_label.IsNull())
        return;
    Guarded("setObjectFromLabel has error", [&]() {
        // This path adds no common attribute rows: only the name, primitive rows when there is a
        // shape, and feature parameters.
        addProperty(PDN::Name, QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(m_label)),
                    OvraPropertyType::String);
        if (!m_shape.IsNull())
            SetPropertyForPrimitive(m_shape);
        addFeatureParameterRows(m_label, -1);
    });
}

void OvraPropertyGrid::setFeatureObject(int featureId, const TopoDS_Shape& shape)
{
    m_featureId = featureId;
    m_shape = shape;
    m_object = nullptr;
    // Without a shape there is no label, so the grid stays empty while still keeping the feature
    // id.
    m_label = shape.IsNull() ? TDF_Label() : ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    clearRows();
    if (m_label.IsNull())
        return;
    Guarded("setFeatureObject has error", [&]() {
        if (!m_shape.IsNull())
            addCommonAttributeRows(m_shape);
        FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
        const FeatureHistoryItem* feature = history.GetFeature(featureId);
        // Primitive rows appear only when the feature's own label is the shape's label and that
        // label's owning feature is this one.
        if (feature != nullptr && feature->label == m_label && !m_shape.IsNull()) {
            const FeatureHistoryItem* owner = history.GetFeatureByLabel(m_label);
            if (owner != nullptr && owner->id == featureId)
                SetPropertyForPrimitive(m_shape);
        }
        addFeatureParameterRows(m_label, featureId);
    });
}

void OvraPropertyGrid::setObject(OvraObject* object)
{
    // An object record has no shape or label behind it: nothing an edit of its rows could
    // write into.
    m_featureId = -1;
    m_object = object;
    m_shape.Nullify();
    m_label = TDF_Label();
    clearRows();
    if (m_object == nullptr)
        return;
    addIndexedRow(PDN::Name, m_object->name, OvraPropertyType::String);
    for (auto it = m_object->properties.constBegin(); it != m_object->properties.constEnd(); ++it) {
        // Only Bool and QColor get their own row types; any other value, such as an int, is shown
        // as a string row.
        const int typeId = it.value().userType();
        OvraPropertyType type = OvraPropertyType::String;
        if (typeId == QMetaType::Bool)
            type = OvraPropertyType::Bool;
        else if (typeId == QMetaType::QColor)
            type = OvraPropertyType::Color;
        addProperty(it.key(), it.value(), type);
    }
}

void OvraPropertyGrid::onItemChanged(QStandardItem* item)
{
    // One cell reported twice in quick succession (the view and the delegate both announce
    // some edits) is handled once.
    RepeatFilter& last = LastHandled();
    const auto now = std::chrono::steady_clock::now();
    // Example: the same cell reported at 0 ms and 30 ms is handled once, while reports at 0 and 60
    // ms are both handled. A different cell is always handled.
    if (item == last.item && now - last.time < std::chrono::milliseconds(50))
        return;
    last.item = item;
    last.time = now;

    // With no fill message, Guarded dumps the exception's own text.
    Guarded(nullptr, [&]() { handleItemChange(item); });
}

void OvraPropertyGrid::handleItemChange(QStandardItem* item)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // The shape is read again from the label, so m_shape follows the label's current shape on
    // every change, in either column.
    m_shape = m_label.IsNull() ? TopoDS_Shape() : labels->GetShapeByLabel(m_label);
    // Only the value column is acted on, and only for a selection that has a label.
    if (m_label.IsNull() || item == nullptr || item->column() != 1)
        return;

    // The row's name cell decides which property was edited.
    QStandardItem* nameItem = m_model->item(item->row(), 0);
    const QString name = nameItem != nullptr ? nameItem->text() : QString();
    const QVariant value = item->data(Qt::EditRole);

    if (!m_shape.IsNull()) {
        // The write of an attribute row, made by the runner; none for other rows or a value
        // that cannot be one.
        std::function<bool()> write;
        const TopoDS_Shape shape = m_shape;
        if (name == PDN::Name) {
            // Each write captures a copy of the shape and the value, so it does not depend on the
            // grid's state when the runner calls it.
            write = [labels, shape, text = value.toString().toStdString()] {
                return labels->SetShapeName(&shape, text);
            };
        } else if (name == PDN::Color) {
            const QColor colour = value.value<QColor>();
            write = [labels, shape, colour] {
                double red = colour.red() / 255.0;
                double green = colour.green() / 255.0;
                double blue = colour.blue() / 255.0;
                labels->SetShapeColor(shape, red, green, blue);
                return true;
            };
        } else if (name == PDN::Visible) {
            write = [labels, shape, visible = value.toBool()] {
                labels->SetShapeVisibilty(shape, visible);
                return true;
            };
        } else if (name == PDN::Transparent) {
            bool ok = false;
            double transparency = value.toDouble(&ok);
            // A value that is not a number ends the handler, with no feature edit and no
            // propertyChanged.
            if (!ok)
                return;
            // Values above 1 and up to 100 are read as percentages, then every value is clamped to
            // 0..1. For example, 40 gives 0.4, 1 stays 1, 150 gives 1 and -3 gives 0.
            if (transparency > 1.0 && transparency <= 100.0)
                transparency /= 100.0;
            transparency = std::min(1.0, std::max(0.0, transparency));
            write = [labels, shape, transparency] {
                labels->SetShapeTransparent(shape, transparency);
                return true;
            };
        } else if (name == PDN::Material) {
            write = [labels, shape, material = value.toString().toStdString()] {
                labels->SetShapeMaterial(shape, material);
                return true;
            };
        } else if (name == PDN::DisplayMode) {
            QString mode = value.toString().toLower();
            if (mode != QLatin1String("surface") && mode != QLatin1String("wireframe")
                && mode != QLatin1String("points"))
                mode = QStringLiteral("surface");
            write = [labels, shape, text = mode.toStdString()] {
                labels->SetShapeDisplayMode(shape, text);
                return true;
            };
        } else if (name == PDN::Enabled) {
            write = [labels, shape, enabled = value.toBool()] {
                labels->SetIsShapeEnabled(shape, enabled);
                return true;
            };
        }
        // Rows with no attribute write, such as feature parameters, skip the runner.
        if (write)
            m_attributeRunner(name, std::move(write));
    }

    bool rebuilt = false;
    // Extrude and revolve rows go only to the primitive handler when there is a shape; without a
    // shape they are tried as feature parameter edits.
    const bool primitiveOwned = name == PDN::ExtrudeLength || name == PDN::ExtrudeDirection
                                || name == PDN::RevolveBase || name == PDN::RevolveNormal
                                || name == PDN::RevolveAngle;
    if (m_shape.IsNull() || !primitiveOwned)
        rebuilt = applyFeatureParameterEdit(m_label, m_featureId, name, value);

    if (!m_shape.IsNull())
        HandlePrimitiveProperty(m_shape, name, value);

    // When a feature parameter row was edited but no rebuild happened, the rows are refreshed from
    // the feature afterwards.
    if (m_featureId > 0 && !rebuilt && OvraPropertyGridRows::isFeatureParameterRow(name))
        scheduleFeatureReload();

    // Emitted for every value-column edit on a labelled selection, whether or not anything was
    // written.
    Q_EMIT propertyChanged();
}

void OvraPropertyGrid::scheduleFeatureReload()
{
    // The edited cell is still in use by the view and the delegate that reported it, so the
    // rows are rebuilt once control is back in the event loop.
    if (m_reloadPending)
        return;
    // Further edits made before the queued call runs add no second reload.
    m_reloadPending = true;
    // The id and label are captured so the queued call can tell whether the selection changed
    // meanwhile.
    const int featureId = m_featureId;
    const TDF_Label label = m_label;
    QMetaObject::invokeMethod(
        this,
        [this, featureId, label]() {
            m_reloadPending = false;
            // A different feature or label, or a null label, cancels the reload.
            if (m_featureId != featureId || !(m_label == label) || label.IsNull())
                return;
            // Rebuilds the rows from the label's current shape, which clears and refills them.
            setFeatureObject(featureId, ShapeLabelMgr::GetInstance()->GetShapeByLabel(label));
        },
        Qt::QueuedConnection);
}
