/*
 * Paints and edits the value column of a property grid built on a QStandardItemModel of
 * OvraPropertyItem cells. Each hook first resolves the cell through PropertyItemAt and falls back
 * to QStyledItemDelegate when that fails. Bool, Color and Button cells get no editor widget and
 * change on a left-button release in editorEvent: a toggle, a colour dialog, or writing the value
 * back to itself. Enum, Double and Vector3D cells go through createEditor, setEditorData and
 * setModelData; Double text passes through CommitNumberText, which takes either a number or the
 * name of a global parameter.
 */
#include "OvraPropertyItemDelegate.h"

#include "GlobalParaMeterMgr.h"
#include "OvraPropertyItem.h"
#include "OvraWarningReporter.h"
#include "ParametersDef.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QVector3D>

namespace {

// Works only on column 1 of a QStandardItemModel itself; behind a proxy model it returns null, and
// every hook then falls back to the base delegate.
OvraPropertyItem* PropertyItemAt(const QModelIndex& index)
{
    if (!index.isValid() || index.column() != 1)
        return nullptr;
    const auto* model = qobject_cast<const QStandardItemModel*>(index.model());
    if (model == nullptr)
        return nullptr;
    QStandardItem* item = model->itemFromIndex(index);
    if (item == nullptr || item->type() != OvraPropertyItem::ItemType)
        return nullptr;
    return static_cast<OvraPropertyItem*>(item);
}

// Repaints only when the widget is an item view; any other widget is left alone.
void RepaintView(const QWidget* widget)
{
    if (auto* view = qobject_cast<const QAbstractItemView*>(widget))
        view->viewport()->update();
}

// A number, or the name of a global parameter that evaluates to a number (created on
// request); an invalid result writes nothing.
QVariant CommitNumberText(const QString& typed)
{
    // Surrounding spaces are dropped first, so " 2.5 " commits as the number 2.5.
    const QString text = typed.trimmed();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    // A name that fails the format check is rejected with a warning before any lookup happens.
    if (!GlobalParaMeterMgr::IsValidParaNameFormat(text)) {
        OvraWarningReporter::Warn(nullptr, OvraPropertyItemDelegate::tr("Invalid Input"),
                                  OvraPropertyItemDelegate::tr("'%1' contains invalid characters. Only letters, digits, "
                                                               "and underscores are allowed, starting with a letter or "
                                                               "underscore.")
                                      .arg(text));
        return {};
    }
    // For an existing parameter the name itself is committed, not its value, so the cell keeps the
    // reference; its raw value must still parse as a number.
    if (GlobalParaMeterMgr::IsValidParaName(text)) {
        bool numeric = false;
        GlobalParaMeterMgr::GetParameterRawValue(text).toDouble(&numeric);
        if (numeric)
            return text;
        OvraWarningReporter::Warn(nullptr, OvraPropertyItemDelegate::tr("Cannot Resolve Parameter"),
                                  OvraPropertyItemDelegate::tr("Parameter '%1' cannot be evaluated to a numeric value.")
                                      .arg(text));
        return {};
    }
    // An unknown but well-formed name is created only if the user confirms; declining commits
    // nothing.
    if (!OvraWarningReporter::Ask(nullptr, OvraPropertyItemDelegate::tr("Parameter Not Found"),
                                  OvraPropertyItemDelegate::tr("'%1' is not defined. Create it with default value 1.0?")
                                      .arg(text)))
        return {};
    // The new parameter starts with the value 1 in its text, real and plain value fields.
    ParametersDef def;
    def.m_name = text;
    def.m_type = 1;
    def.m_valueText = QStringLiteral("1");
    def.m_realValue = 1.0;
    def.m_value = 1.0;
    GlobalParaMeterMgr::AddParameter(text, def);
    bool numeric = false;
    const double value = GlobalParaMeterMgr::GetParameterRawValue(text).toDouble(&numeric);
    // The parameter is read back after creation, and its value must come out as a positive number
    // before the name is committed.
    if (numeric && value > 0.0)
        return text;
    OvraWarningReporter::Warn(nullptr, OvraPropertyItemDelegate::tr("Parameter Error"),
                              OvraPropertyItemDelegate::tr("Parameter '%1' was created but cannot be evaluated. Please "
                                                           "edit it in the parameter table.")
                                  .arg(text));
    return {};
}

} // namespace

OvraPropertyItemDelegate::OvraPropertyItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

OvraPropertyItemDelegate::~OvraPropertyItemDelegate() = default;

void OvraPropertyItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    OvraPropertyItem* item = PropertyItemAt(index);
    if (item == nullptr) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Falls back to the application style when the option carries no widget.
    QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    switch (item->propertyType()) {
    case OvraPropertyType::Bool: {
        const QVariant fromModel = index.model()->data(index, Qt::EditRole);
        // The model hands back the "True"/"False" text, which is turned into a bool through the
        // same string conversion that editorEvent uses.
        const bool checked = QVariant(fromModel.toString()).toBool();
        qDebug() << "Painting checkbox for index" << index.row() << "with state:"
                 << (checked ? "Checked" : "Unchecked") << "Data from model:" << fromModel
                 << "Data from item:" << item->data(Qt::EditRole);
        QStyleOptionButton box;
        box.rect = option.rect;
        box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        // The checkbox spans the whole cell and draws no label text.
        style->drawControl(QStyle::CE_CheckBox, &box, painter, option.widget);
        return;
    }
    case OvraPropertyType::Color: {
        const QColor colour(index.model()->data(index, Qt::EditRole).toString());
        qDebug() << "Painting color for index" << index.row() << "with color:" << colour.name();
        // The cell is filled with the colour alone, with no text.
        painter->fillRect(option.rect, colour);
        return;
    }
    case OvraPropertyType::Enum: {
        QString text = item->data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            text = QStringLiteral("(not set)");
        // For a 100-pixel cell at x = 0, the text runs from x = 4 to x = 79, and the arrow box
        // covers x = 80 to x = 99.
        const QRect textRect = option.rect.adjusted(4, 0, -20, 0);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
        QStyleOption arrow;
        arrow.rect = QRect(option.rect.right() - 19, option.rect.top(), 20, option.rect.height());
        arrow.state = QStyle::State_Enabled;
        arrow.palette = option.palette;
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, option.widget);
        return;
    }
    case OvraPropertyType::Button: {
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(2, 2, -2, -2);
        button.state = QStyle::State_Enabled;
        // Hover is copied over so the button highlights under the mouse.
        if (option.state & QStyle::State_MouseOver)
            button.state |= QStyle::State_MouseOver;
        button.text = item->data(Qt::DisplayRole).toString();
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
        return;
    }
    default:
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
}

QWidget* OvraPropertyItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    // Only the value column can be edited; the name column gets no editor.
    if (index.column() != 1)
        return nullptr;
    OvraPropertyItem* item = PropertyItemAt(index);
    if (item == nullptr)
        return QStyledItemDelegate::createEditor(parent, option, index);
    switch (item->propertyType()) {
    case OvraPropertyType::Bool:
    case OvraPropertyType::Color:
    case OvraPropertyType::Button:
        // These kinds have no editor widget; a click in editorEvent changes them instead.
        return nullptr;
    case OvraPropertyType::Enum: {
        auto* combo = new QComboBox(parent);
        const QStringList options = item->options();
        if (options.isEmpty())
            combo->addItems({QStringLiteral("Option 1"), QStringLiteral("Option 2"), QStringLiteral("Option 3")});
        else
            combo->addItems(options);
        // The popup opens on the next event-loop turn, after the view has placed the editor and
        // setEditorData has picked the current entry.
        QTimer::singleShot(0, combo, [combo]() { combo->showPopup(); });
        return combo;
    }
    case OvraPropertyType::Double:
        return new QLineEdit(parent);
    case OvraPropertyType::Vector3D: {
        auto* edit = new QLineEdit(parent);
        // Accepts three comma-separated numbers, such as "1, -2.5, .3"; every number needs a digit
        // after any dot, and exponents are not accepted.
        static const QRegularExpression pattern(
            QStringLiteral("^-?\\d*\\.?\\d+,\\s*-?\\d*\\.?\\d+,\\s*-?\\d*\\.?\\d+$"));
        edit->setValidator(new QRegularExpressionValidator(pattern, edit));
        return edit;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void OvraPropertyItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    OvraPropertyItem* item = PropertyItemAt(index);
    if (item != nullptr && item->propertyType() == OvraPropertyType::Enum) {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QString text = index.model()->data(index, Qt::EditRole).toString();
            qDebug() << "OvraPropertyItemDelegate::setEditorData - Setting Enum comboBox to:" << text;
            // If the stored text matches no entry, the combo box keeps whatever entry it already
            // shows.
            combo->setCurrentText(text);
        }
        return;
    }
    if (item != nullptr && item->propertyType() == OvraPropertyType::Vector3D) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            const QVector3D v = index.model()->data(index, Qt::EditRole).value<QVector3D>();
            // Uses six significant digits, more than the two decimals that displayText shows, so
            // opening the editor does not round the stored vector.
            edit->setText(QStringLiteral("%1, %2, %3")
                              .arg(QString::number(v.x(), 'g', 6), QString::number(v.y(), 'g', 6),
                                   QString::number(v.z(), 'g', 6)));
            return;
        }
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void OvraPropertyItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                            const QModelIndex& index) const
{
    OvraPropertyItem* item = PropertyItemAt(index);
    if (item == nullptr) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    switch (item->propertyType()) {
    case OvraPropertyType::Enum:
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    case OvraPropertyType::Vector3D: {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (edit == nullptr)
            return;
        const QStringList parts = edit->text().split(QLatin1Char(','));
        if (parts.size() != 3)
            return;
        // Each part is trimmed and read as a double, then narrowed to float for QVector3D.
        const QVector3D v(float(parts[0].trimmed().toDouble()), float(parts[1].trimmed().toDouble()),
                          float(parts[2].trimmed().toDouble()));
        model->setData(index, QVariant::fromValue(v), Qt::EditRole);
        return;
    }
    case OvraPropertyType::Double: {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (edit == nullptr)
            return;
        const QVariant value = CommitNumberText(edit->text());
        // An invalid result from CommitNumberText, meaning a rejected input or a cancelled
        // question, leaves the stored value as it was.
        if (value.isValid())
            model->setData(index, value, Qt::EditRole);
        return;
    }
    default:
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
}

bool OvraPropertyItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                           const QStyleOptionViewItem& option, const QModelIndex& index)
{
    OvraPropertyItem* item = PropertyItemAt(index);
    // Every event other than a left-button release, and any cell that is not a property item, goes
    // to the base delegate.
    if (item == nullptr || event->type() != QEvent::MouseButtonRelease
        || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QStyledItemDelegate::editorEvent(event, model, option, index);

    switch (item->propertyType()) {
    case OvraPropertyType::Bool: {
        const QVariant old = model->data(index, Qt::EditRole);
        // The current "True"/"False" text is read back as a bool and flipped; the item stores the
        // bool, and data() turns it into text again.
        const bool next = !QVariant(old.toString()).toBool();
        qDebug() << "Checkbox clicked for index" << index.row() << ". Current value:" << old
                 << "New value:" << next;
        if (!model->setData(index, next, Qt::EditRole)) {
            qDebug() << "Failed to update model data for index" << index.row();
            return false;
        }
        qDebug() << "Model data updated successfully for index" << index.row();
        qDebug() << "Verified value after update for index" << index.row()
                 << "- From model:" << model->data(index, Qt::EditRole)
                 << "- From item:" << item->data(Qt::EditRole);
        // Emits a second dataChanged that names the display and edit roles, on top of the one the
        // item emits itself.
        Q_EMIT model->dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        RepaintView(option.widget);
        return true;
    }
    case OvraPropertyType::Color: {
        const QColor current(model->data(index, Qt::EditRole).toString());
        const QColor chosen = QColorDialog::getColor(current, nullptr, tr("Select Color"));
        // A cancelled dialog returns an invalid colour, so nothing is written.
        if (!chosen.isValid())
            return false;
        if (!model->setData(index, chosen, Qt::EditRole))
            return false;
        qDebug() << "Color updated for index" << index.row() << "New color:" << chosen.name();
        RepaintView(option.widget);
        return true;
    }
    case OvraPropertyType::Enum:
        if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget))) {
            // Opens the combo-box editor on a single click instead of waiting for the view's edit
            // triggers.
            view->edit(index);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    case OvraPropertyType::Button:
        // Writing the value back unchanged still makes the item emit dataChanged, so a click shows
        // up as a change signal for the cell.
        if (!model->setData(index, model->data(index, Qt::EditRole), Qt::EditRole))
            return false;
        RepaintView(option.widget);
        return true;
    default:
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}

QString OvraPropertyItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // Vector3D cells reach this through the default paint path, because data() returns the vector
    // itself: (1.234, 0, -5) shows as "1.23, 0.00, -5.00".
    if (value.userType() == QMetaType::QVector3D) {
        const QVector3D v = value.value<QVector3D>();
        return QStringLiteral("%1, %2, %3")
            .arg(QString::number(v.x(), 'f', 2), QString::number(v.y(), 'f', 2), QString::number(v.z(), 'f', 2));
    }
    return QStyledItemDelegate::displayText(value, locale);
}
