#pragma once
// Unite fuses two or more document shapes into one; Subtract cuts the second and further
// shapes out of the first. Both record their result as a feature that the parametric
// rebuild can compute again. With parametric mode off the inputs leave the document; with it
// on they stay, hidden. Undo brings the inputs back with their earlier visibility.
// Status: 0 success, 1 failure (the manager then deletes the command).

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <vector>

class OVRA_GUI_PLATFORM_EXPORT BooleanCommandBase : public IUICommand
{
public:
    bool CanExecute() override;
    bool Undo() override;
    bool Redo() override;

    const TopoDS_Shape& GetResultShape() const { return m_resultShape; }
    const TDF_Label& GetResultLabel() const { return m_resultLabel; }
    std::int32_t GetFeatureId() const { return m_featureId; }

protected:
    struct Texts
    {
        const char* featureType;
        const char* fallbackName;
        const char* tooFew;
        const char* invalid;
    };

    explicit BooleanCommandBase(const Texts& texts) : m_texts(texts) {}

    void SetCandidates(std::vector<TopoDS_Shape> shapes);
    // Naming, display mode, inputs removed or hidden, the feature record, the refresh.
    void FinishBoolean(bool (*rebuild)(const TDF_Label&, const QMap<QString, QVariant>&));
    // A computed result (null: nothing happens, status stays) added, finished and recorded in
    // one document transaction; status 0 when it got a label.
    void AddResult(const TopoDS_Shape& result, bool (*rebuild)(const TDF_Label&, const QMap<QString, QVariant>&));

    std::vector<TDF_Label> m_inputLabels;
    std::vector<TopoDS_Shape> m_candidates;
    std::vector<bool> m_visibilityBefore;
    TopoDS_Shape m_resultShape;
    TDF_Label m_resultLabel;
    std::int32_t m_featureId = -1;

private:
    Texts m_texts;
};

class OVRA_GUI_PLATFORM_EXPORT UniteCommand : public BooleanCommandBase
{
public:
    UniteCommand();
    void SetUniteCandidates(std::vector<TopoDS_Shape> shapes);
    void Execute() override;
    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);
};

class OVRA_GUI_PLATFORM_EXPORT SubtractCommand : public BooleanCommandBase
{
public:
    SubtractCommand();
    void SetSubtractCandidates(std::vector<TopoDS_Shape> shapes);
    void Execute() override;
    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);
};
