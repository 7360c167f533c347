// The model information report.

#include "OvraDocShapesInformation.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TDF_LabelSequence.hxx>
#include <TopExp_Explorer.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <clocale>

namespace test_model_info_cpp {

namespace {

// Each test gets a fresh XmlXCAF document and makes it the current document through ShapeDocMgr.
// The report reads only the current document, so it sees just the shapes added in that test.
class ModelInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // NewDocument fills m_doc through its out-parameter. The fixture never saves, so the
        // format name only labels the document.
        XCAFApp_Application::GetApplication()->NewDocument("XmlXCAF", m_doc);
        ShapeDocMgr::GetInstance()->SetDoc(m_doc);
    }

    // Adds the shape to the document as a main shape. It returns the label so a test can hang
    // sub-shapes under it.
    TDF_Label Add(const TopoDS_Shape& shape)
    {
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, shape);
    }

    Handle(TDocStd_Document) m_doc;
};

} // namespace

// The count line appears on its own both for an empty document and with no document at all.
// Setting a null handle is what produces the second case.
TEST_F(ModelInfo, EmptyModelGivesOnlyTheCount)
{
    EXPECT_EQ(OvraDocShapesInformation::DumpModelInformation(),
              "Total number of main shapes in the model is: 0<br>");
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_EQ(OvraDocShapesInformation::DumpModelInformation(),
              "Total number of main shapes in the model is: 0<br>");
}

// Two boxes give 6 + 6 = 12 faces. The second box spans 1..3 on each axis, inside the first box's
// 0..10, 0..20, 0..5, so the report's minimum and maximum are the first box's corners.
TEST_F(ModelInfo, ReportOfTwoShapes)
{
    Add(BRepPrimAPI_MakeBox(10, 20, 5).Shape());
    Add(BRepPrimAPI_MakeBox(gp_Pnt(1, 1, 1), 2, 2, 2).Shape());
    // The figures must not follow the process's locale.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string report = OvraDocShapesInformation::DumpModelInformation();
    // A null result means the German locale was not set and nothing changed, so there is nothing
    // to restore.
    if (previous)
        std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(report,
              "Total number of main shapes in the model is: 2<br>Face  number:12<br>"
              "Bounding Box(Min):  0.000000  ,  0.000000  ,  0.000000<br>"
              "Bounding Box(Max):  10.000000  ,  20.000000  ,  5.000000");
    // m_modelInfo is static state that DumpModelInformation fills, so these reads are only
    // meaningful after that call.
    EXPECT_EQ(OvraDocShapesInformation::m_modelInfo.faceTotal, 12);
    // The shape analysis counts every occurrence: a box's 12 edges twice, its 8 vertices six
    // times.
    EXPECT_EQ(OvraDocShapesInformation::m_modelInfo.edgeTotal, 48);
    // For two boxes this is 2 × 8 × 6 = 96, and the edge total above is 2 × 12 × 2 = 48.
    EXPECT_EQ(OvraDocShapesInformation::m_modelInfo.vertexTotal, 96);
}

TEST_F(ModelInfo, NegativeCoordinatesKeepTheirSign)
{
    // The box is one unit on each side, so every maximum is its minimum plus 1, for example -1.5 +
    // 1 = -0.5.
    Add(BRepPrimAPI_MakeBox(gp_Pnt(-1.5, -2.25, -3), 1, 1, 1).Shape());
    const std::string report = OvraDocShapesInformation::DumpModelInformation();
    EXPECT_NE(report.find("Bounding Box(Min):  -1.500000  ,  -2.250000  ,  -3.000000<br>"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Bounding Box(Max):  -0.500000  ,  -1.250000  ,  -2.000000"), std::string::npos);
    // The report ends with the last maximum figure, "-2.000000", so its final four characters are
    // zeros.
    EXPECT_EQ(report.substr(report.size() - 4), "0000"); // no trailing "<br>"
}

TEST_F(ModelInfo, SubShapeStructureOfALabel)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    TDF_Label label = Add(box);
    // `named` shares the box's TShape, and the expected report opens with the name given through
    // it.
    TopoDS_Shape named = box;
    ShapeLabelMgr::GetInstance()->SetShapeName(&named, "Block");
    int added = 0;
    // Only the first three faces are attached as sub-shapes, so the report lists three sub-shape
    // types.
    for (TopExp_Explorer faces(box, TopAbs_FACE); faces.More() && added < 3; faces.Next(), ++added)
        ASSERT_FALSE(XCAFDoc_DocumentTool::ShapeTool(m_doc->Main())->AddSubShape(label, faces.Current()).IsNull());

    // One entry is expected per main shape, keyed by that shape's TShape and holding the
    // sub-shapes found under its label.
    SubShapeMap map;
    EXPECT_EQ(OvraDocShapesInformation::GetMainShapeAndSubShape(label, map),
              "Block\n\nCurrent shape Type: TopoDS_TShape, and its subshape are: "
              "TopoDS_TShapeTopoDS_TShapeTopoDS_TShape");
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, box.TShape());
    EXPECT_EQ(map.begin()->second.size(), 3u);
}

} // namespace test_model_info_cpp
