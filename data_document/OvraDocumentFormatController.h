#pragma once
// Saves documents to files and loads them back, in binary or XML XCAF storage.

#include "ovra_data_document_export.h"

#include <TCollection_AsciiString.hxx>
#include <TDocStd_Document.hxx>

// Every outcome is one flushed line: success on standard output, failure on standard
// error. Paths are UTF-8 text.
class OVRA_DATA_DOCUMENT_EXPORT OvraDocumentFormatController
{
public:
    enum Format
    {
        Binary = 0, // "BinXCAF"
        Xml = 1     // "XmlXCAF"
    };

    // Registers the binary and XML drivers (plain and XCAF) with the XCAF application.
    static void Initialize();

    // Writes the document in the given format, whatever storage format the document
    // itself carries. False, with the reason on standard error, when nothing usable was
    // written.
    static bool SaveDocument(const Handle(TDocStd_Document)& doc,
                             const TCollection_AsciiString& path, Format format);

    // Opens the file into the handle. A file that the application already has open is
    // closed (the document in the handle) and opened once more.
    static bool LoadDocument(Handle(TDocStd_Document)& doc, const TCollection_AsciiString& path);

private:
    static bool SaveBinary(const Handle(TDocStd_Document)& doc, const TCollection_AsciiString& path);
    static bool SaveXML(const Handle(TDocStd_Document)& doc, const TCollection_AsciiString& path);
};
