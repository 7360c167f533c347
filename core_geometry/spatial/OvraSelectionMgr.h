#pragma once
// The one process-wide selection of shapes. A plain container: it sends no notification, so
// a caller that changes the selection refreshes trees, viewer and property panel itself.
// "The same shape" throughout means the same TShape: location and orientation are not
// compared, so located instances of one part count as one shape.
// Used on the GUI thread only; nothing here is locked.

#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>

#include <vector>

class OVRA_CORE_GEOMETRY_EXPORT OvraSelectionMgr
{
public:
    // Created with three empty lists on the first call and never freed.
    static OvraSelectionMgr* GetInstance();

    OvraSelectionMgr(const OvraSelectionMgr& other);
    OvraSelectionMgr& operator=(const OvraSelectionMgr& other);
    ~OvraSelectionMgr();

    // Appends the shape to the selection unless the pointer list already refers to its
    // TShape. The selection itself is not searched, so a shape may be selected twice.
    void AddToSelectionList(TopoDS_Shape shape);
    // Appends the pointer unless an entry already points to a shape with the same TShape.
    // The shape belongs to the caller and must outlive its entry.
    void AddToSelectionList(const TopoDS_Shape* shape);
    void AddShapesToSelectionList(std::vector<TopoDS_Shape> shapes);
    // Removes the first selected entry with the argument's TShape; later entries keep their
    // order (and a later entry of the same TShape stays).
    void RemoveFromeSelectionList(TopoDS_Shape shape);
    // Empties the selection and the pointer list; the backup list stays.
    void ClearSelList();
    std::vector<TopoDS_Shape>& GetshapeListNoptr();

    void AddToBackupSelectionList(TopoDS_Shape shape);
    void SetBackupList(const std::vector<TopoDS_Shape>& shapes);
    std::vector<TopoDS_Shape>& GetBackupshapeList();
    // Empties the backup list; the selection stays.
    void ClearBackupSelList();

private:
    OvraSelectionMgr();

    std::vector<const TopoDS_Shape*> m_shapeList;
    std::vector<TopoDS_Shape> m_backupShapeList;
    std::vector<TopoDS_Shape> m_shapeListNoptr;

    static OvraSelectionMgr* m_SelectInstace;
};
