#pragma once
// A STEP reader into a CAF document of its own: the document's free shapes go into the name
// map under their name attribute, or their label entry without one. Reads add to earlier ones
// (the document and the map keep what earlier reads brought). `Run` raises on failure; the
// thread body catches everything and leaves the failure in the success flag and error text.

#include "CStepFileReader.h"
#include "ovra_core_geometry_export.h"

#include <Standard_Handle.hxx>
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>

class OVRA_CORE_GEOMETRY_EXPORT OvraStepReader : public CStepFileReader
{
public:
    OvraStepReader();
    ~OvraStepReader() override;

    // Stores the path only.
    void SetInputFileName(const QString& path);
    std::map<std::string, TopoDS_Shape> GetImportShapesMap() const;
    // Reads on the calling thread; raises std::runtime_error "Error reading STEP file: …"
    // when the file cannot be read or transferred.
    void Run();

private:
    void run() override;
    void readStepsCAF();
    std::string getLabelName(TDF_Label label) const;

    Handle(TDocStd_Document) m_cafDocument;
};
