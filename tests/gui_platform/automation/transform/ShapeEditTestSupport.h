#pragma once
// What the tests of the attribute, primitive-edit and solid-feature transforms share: a fresh
// document per case, a consumed (hidden) feature input, and a picture of everything a refused
// request must leave alone.

#include "automation/AutomationTestSupport.h"

#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "scripting/ScriptingTestSupport.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace shape_edit_test {

class ShapeEditTest : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }

    // Hides the input and records a feature that consumed it: the input stops being a
    // top-level shape.
    static void consume(const TopoDS_Shape& input, const TopoDS_Shape& result)
    {
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        labels->SetShapeVisibilty(input, false);
        FeatureHistoryManager::GetInstance().AddFeature("Fuse", "U", labels->GetShapeLabel(result),
                                                        {labels->GetShapeLabel(input)});
    }

    static QJsonObject dataOf(const QJsonObject& result) { return result.value("data").toObject(); }
    static QJsonObject statusOf(const QJsonObject& result) { return dataOf(result).value("status").toObject(); }
    static QStringList names(const QJsonValue& value)
    {
        QStringList list;
        for (const QJsonValue& entry : value.toArray())
            list.append(entry.toString());
        return list;
    }
};

// The document's shapes with each one's geometry and display attributes, and the selection.
inline QStringList DocumentPicture()
{
    QStringList picture;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const TopoDS_Shape shape = labels->GetShapeByLabel(label);
        Bnd_Box box;
        if (!shape.IsNull())
            BRepBndLib::Add(shape, box);
        double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
        if (!box.IsVoid())
            box.Get(x0, y0, z0, x1, y1, z1);
        double r = 0, g = 0, b = 0;
        labels->GetShapeColor(shape, r, g, b);
        picture.append(QStringLiteral("%1 box=%2,%3,%4,%5,%6,%7 visible=%8 transparency=%9 color=%10,%11,%12 "
                                      "material=%13 enabled=%14 mode=%15")
                           .arg(QString::fromStdString(labels->GetShapeNameByLabel(label)))
                           .arg(x0).arg(y0).arg(z0).arg(x1).arg(y1).arg(z1)
                           .arg(labels->GetShapeVisibilty(shape))
                           .arg(labels->GetShapeTransparent(shape))
                           .arg(r).arg(g).arg(b)
                           .arg(QString::fromStdString(labels->GetShapeMaterial(shape)))
                           .arg(labels->GetIsShapeEnabled(shape))
                           .arg(QString::fromStdString(labels->GetShapeDisplayMode(shape))));
    }
    QStringList selected;
    for (const TopoDS_Shape& shape : OvraSelectionMgr::GetInstance()->GetshapeListNoptr())
        selected.append(QString::fromStdString(labels->GetShapeName(&shape)));
    picture.append(QStringLiteral("selection=") + selected.join(','));
    return picture;
}

// An argument set the assistant may send: it passes the argument check and the family's
// reading; the answer of running it.
inline QJsonObject CallAssistantSet(TirvelAutomationService& service, const QString& action, const char* args)
{
    const QVariantMap map = QJsonDocument::fromJson(args).object().toVariantMap();
    EXPECT_TRUE(TirvelAutomationService::checkRequestArguments(action, map)) << action.toStdString() << " " << args;
    EXPECT_TRUE(TirvelAutomationService::readActionParameters(action, map).isEmpty()) << action.toStdString() << " " << args;
    return automation_test::Call(service, action, QString::fromUtf8(args));
}

} // namespace shape_edit_test
