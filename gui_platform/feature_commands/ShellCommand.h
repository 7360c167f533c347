#pragma once
// Hollows shapes in place: each becomes a thick-walled body of the given wall thickness, open
// at the chosen faces. The result replaces the input on its own label and is recorded as a
// "Shell" feature that keeps the input shape and the opened faces by index and by signature.

#include "DressingCommand.h"
#include "ovra_gui_platform_export.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <set>
#include <vector>

class OVRA_GUI_PLATFORM_EXPORT ShellCommand : public DressingCommand
{
    Q_OBJECT

public:
    ShellCommand();
    ~ShellCommand() override;

    // Signed: the kernel's convention decides on which side of the input the wall lies.
    void SetThickness(double thickness);
    // Faces to open, by index into each input's face map; the same for every input.
    void SetFaceIndices(const std::vector<std::int32_t>& indices);

    bool CanExecute() override;
    void Execute() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

private:
    double m_thickness = 0.0;
    std::vector<std::int32_t> m_faceIndices;
};

// Hollows the shape, open at the faces of the set (members outside the shape's face range
// open no face); whether the kernel finished. Kernel failures pass through.
OVRA_GUI_PLATFORM_EXPORT bool MakeShellOf(const TopoDS_Shape& shape, double thickness, const std::set<int>& openFaces,
                                          TopoDS_Shape& result);
