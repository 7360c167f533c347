/*
 * Reads a STEP file under the shared read lock, transfers every root and copies the resulting
 * shapes out. Outside the lock, it walks each non-null root depth first and turns every shape and
 * sub-shape into a numbered item with its placement and a fixed-format text. The reader exists
 * only inside the locked block, so the walk touches only the copied shapes. Items are appended to
 * the importer's list, so repeated imports accumulate, and GetUniqueShapes folds that list into a
 * map by name.
 */
#include "StepFileImporterWithComplexProperty.h"

#include "StepReadSupport.h"

#include <IFSelect_PrintCount.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <TopoDS_Iterator.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp.hxx>

#include <iomanip>
#include <locale>
#include <sstream>

namespace Ovra {

using namespace ovra_step_import;

StepFileImporterWithComplexProperty::StepFileImporterWithComplexProperty(
    StepFileImporterWithComplexProperty&& other) noexcept
    : m_assemblyItems(std::move(other.m_assemblyItems))
{
    // Clears the source explicitly, since a moved-from vector is only valid, not guaranteed empty.
    other.m_assemblyItems.clear();
}

StepFileImporterWithComplexProperty& StepFileImporterWithComplexProperty::operator=(
    StepFileImporterWithComplexProperty&& other) noexcept
{
    // Without the self check, moving into itself would clear the list it has just taken.
    if (this != &other) {
        m_assemblyItems = std::move(other.m_assemblyItems);
        other.m_assemblyItems.clear();
    }
    return *this;
}

bool StepFileImporterWithComplexProperty::ImportFile(const char* path)
{
    std::vector<TopoDS_Shape> roots;
    {
        // The lock covers only reading and transfer, which use the exchange library's shared
        // parameters; the item walk below runs after release on the copied shapes.
        const std::lock_guard<std::mutex> lock(StepReadMutex());
        STEPControl_Reader reader;
        // A null path is read as an empty file name instead of being dereferenced.
        if (reader.ReadFile(path ? path : "") != IFSelect_RetDone)
            return false;
        // Raises the map reader's trace level, then prints the load check per entity; the printed
        // check does not change what is returned.
        reader.WS()->MapReader()->SetTraceLevel(2);
        reader.PrintCheckLoad(Standard_False, IFSelect_ItemsByEntity);
        // All roots are transferred; NbShapes then counts the resulting shapes, which are numbered
        // from 1.
        reader.TransferRoots();
        for (int i = 1; i <= reader.NbShapes(); ++i)
            roots.push_back(reader.Shape(i));
    }
    // Root i (counting from 0) gets number i+1, so the first root is Shape_1; a null root is
    // skipped but still uses up its number.
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (!roots[i].IsNull())
            ExtractShapeInfo(roots[i], static_cast<int>(i + 1));
    return true;
}

const std::vector<std::shared_ptr<AssemblyItem>>& StepFileImporterWithComplexProperty::GetAssemblyItems() const
{
    return m_assemblyItems;
}

std::map<std::string, TopoDS_Shape> StepFileImporterWithComplexProperty::GetUniqueShapes() const
{
    std::map<std::string, TopoDS_Shape> shapes;
    for (const auto& item : m_assemblyItems)
        shapes[item->name] = item->shape;
    return shapes;
}

void StepFileImporterWithComplexProperty::ExtractShapeInfo(const TopoDS_Shape& shape, int number)
{
    auto item = std::make_shared<AssemblyItem>();
    item->name = "Shape_" + std::to_string(number);
    item->shape = shape;
    item->transformation = shape.Location().Transformation();
    // With an identity location the position is the origin, the axis +Z and the angle 0; for a
    // quarter turn about Z, X maps to +Y and AngleWithRef gives -pi/2.
    item->position = gp::Origin().Transformed(item->transformation);
    item->axis = gp::DZ().Transformed(item->transformation);
    item->angle = gp::DX().Transformed(item->transformation).AngleWithRef(gp::DX(), gp::DZ());
    item->info = GenerateShapeInfoString(*item);
    m_assemblyItems.push_back(item);

    // Children count on from the parent's number, so branches and roots may share names.
    int counter = number;
    // Children carry the accumulated orientation and location. For example, root 1 with children A
    // and B, where A has child C, gives A = Shape_2, C = Shape_3 and B = Shape_3 as well, and
    // GetUniqueShapes keeps only B.
    for (TopoDS_Iterator children(shape, Standard_True, Standard_True); children.More(); children.Next())
        ExtractShapeInfo(children.Value(), ++counter);
}

std::string StepFileImporterWithComplexProperty::GenerateShapeInfoString(const AssemblyItem& item) const
{
    std::ostringstream text;
    // The classic locale keeps the decimal point a dot and leaves numbers ungrouped, whatever the
    // global locale is.
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(6);
    text << "Shape: " << item.name << "\n";
    text << "Position: (" << item.position.X() << ", " << item.position.Y() << ", " << item.position.Z() << ")\n";
    text << "Axis: (" << item.axis.X() << ", " << item.axis.Y() << ", " << item.axis.Z() << ")\n";
    text << "Angle: " << item.angle << "\n";
    text << "Transformation Matrix:\n";
    // Rows 1 to 3 and columns 1 to 4 of the gp_Trsf: the rotation sits in columns 1 to 3 and the
    // translation in column 4; the constant last row is not written.
    for (int row = 1; row <= 3; ++row) {
        for (int col = 1; col <= 4; ++col)
            text << std::setw(12) << item.transformation.Value(row, col) << " ";
        text << "\n";
    }
    return text.str();
}

} // namespace Ovra
