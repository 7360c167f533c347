#pragma once
// Hollows shapes in place: each becomes a thick-walled body of the given wall thickness, open
// at the chosen faces. The result replaces the input on its own label and is recorded as a
// "Shell" feature that keeps the input shape and the opened faces by index and by signature.

#include "FeatureCommandSupport.h"
#include "IUICommand.h"
#include "ovra_gui_platform_export.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <set>
#include <vector>

class OVRA_GUI_PLATFORM_EXPORT ShellCommand : public IUICommand
{
    Q_OBJECT

public:
    ShellCommand();
    ~ShellCommand() override;

    // Empty at CanExecute: the selection is taken.
    void SetShapes(const std::vector<TopoDS_Shape>& shapes);
    // Signed: the kernel's convention decides on which side of the input the wall lies.
    void SetThickness(double thickness);
    // Faces to open, by index into each input's face map; the same for every input.
    void SetFaceIndices(const std::vector<std::int32_t>& indices);

    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    const std::vector<TopoDS_Shape>& GetResultShapes() const { return m_resultShapes; }
    const std::vector<TDF_Label>& GetResultLabels() const { return m_resultLabels; }

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

private:
    std::vector<TopoDS_Shape> m_inputShapes;
    // What Execute recorded, taken out on undo and recorded again on redo.
    feature_commands::FeatureRecords m_records;
    std::vector<TDF_Label> m_resultLabels;
    std::vector<TopoDS_Shape> m_resultShapes;
    double m_thickness = 0.0;
    std::vector<std::int32_t> m_faceIndices;
};

// Hollows the shape, open at the faces of the set (members outside the shape's face range
// open no face); whether the kernel finished. Kernel failures pass through.
OVRA_GUI_PLATFORM_EXPORT bool MakeShellOf(const TopoDS_Shape& shape, double thickness, const std::set<int>& openFaces,
                                          TopoDS_Shape& result);
