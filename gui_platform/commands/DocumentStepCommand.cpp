#include "DocumentStepCommand.h"

#include "CommandMessages.h"
#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"

#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>

#include <exception>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

DocumentStepCommand::DocumentStepCommand(QString name, Change change)
    : m_name(std::move(name))
    , m_change(std::move(change))
{
}

void DocumentStepCommand::Execute()
{
    m_nStatus = 1;
    if (!m_change)
        return;
    // The bracket nests inside the manager's (or the scripting history's): the transactions
    // are counted once, by the outermost pair.
    BeginDocumentSteps();
    bool done = false;
    try {
        done = m_change();
    } catch (...) {
        TakeBack();
        throw;
    }
    if (!done) {
        TakeBack();
        return;
    }
    EndDocumentSteps();
    m_nStatus = 0;
}

void DocumentStepCommand::TakeBack()
{
    int taken = 0;
    RevertDocumentSteps(&taken);
    EndDocumentSteps();
    if (taken > 0)
        SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
}

bool DocumentStepCommand::Undo()
{
    return RunDocumentUndo(this, Hook(), Hook(), true);
}

bool DocumentStepCommand::Redo()
{
    return RunDocumentRedo(this, Hook(), Hook(), true);
}

namespace {

class FeatureRebuildStep final : public DocumentStepCommand
{
public:
    FeatureRebuildStep(int featureId, QVariantMap parameters)
        : DocumentStepCommand(QStringLiteral("RebuildFeature"), [this] { return Rebuild(); })
        , m_featureId(featureId)
        , m_parameters(std::move(parameters))
    {
    }

    bool Undo() override
    {
        if (!DocumentStepCommand::Undo())
            return false;
        GiveBack(true);
        return true;
    }

    bool Redo() override
    {
        if (!DocumentStepCommand::Redo())
            return false;
        GiveBack(false);
        return true;
    }

private:
    // An item by its label, type and place among the label's items of that type: an undo and a
    // redo of the steps before this one record items anew under new ids, never in another place.
    struct RecordChange
    {
        TDF_Label label;
        std::string type;
        int ordinal;
        QVariantMap before;
        QVariantMap after;
    };

    // The id of the ordinal-th item of that type on the label (the ordinal of the item with the
    // id when `ordinal` is null); -1 when there is none.
    static int FindOnLabel(const TDF_Label& label, const std::string& type, int wanted, int* ordinal = nullptr)
    {
        const FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
        int seen = 0;
        for (const int id : history.FeatureIdsOfLabel(label)) {
            const FeatureHistoryItem* item = history.GetFeature(id);
            if (!item || item->type != type)
                continue;
            if (ordinal ? id == wanted : seen == wanted) {
                if (ordinal)
                    *ordinal = seen;
                return id;
            }
            ++seen;
        }
        return -1;
    }

    bool Rebuild()
    {
        FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
        m_changes.clear();
        const std::vector<FeatureHistoryItem> before = history.GetAllFeatures();
        if (!RebuildInDocumentCommand(history))
            return false;
        std::unordered_map<int, const QVariantMap*> earlier;
        earlier.reserve(before.size());
        for (const FeatureHistoryItem& item : before)
            earlier.emplace(item.id, &item.parameters);
        for (const FeatureHistoryItem& item : history.GetAllFeatures()) {
            const auto found = earlier.find(item.id);
            if (found == earlier.end() || *found->second == item.parameters)
                continue;
            int ordinal = 0;
            if (FindOnLabel(item.label, item.type, item.id, &ordinal) >= 0)
                m_changes.push_back({item.label, item.type, ordinal, *found->second, item.parameters});
        }
        return true;
    }

    // The history's rebuild writes inside a transaction of the document's data, which the
    // document's undo list never sees unless a document command holds it: the command is opened
    // here (the rebuild's own transaction nests in it) and kept only when the rebuild succeeded.
    bool RebuildInDocumentCommand(FeatureHistoryManager& history)
    {
        const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
        const bool opened = !doc.IsNull() && !doc->HasOpenCommand();
        if (opened)
            doc->NewCommand();
        bool rebuilt = false;
        try {
            rebuilt = history.RebuildFeature(m_featureId, m_parameters);
        } catch (...) {
            if (opened && doc->HasOpenCommand())
                doc->AbortCommand();
            throw;
        }
        if (opened && doc->HasOpenCommand()) {
            if (rebuilt)
                doc->CommitCommand();
            else
                doc->AbortCommand();
        }
        return rebuilt;
    }

    // The document's records came back with the step; the items follow them without writing.
    void GiveBack(bool undone)
    {
        FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
        for (const RecordChange& change : m_changes) {
            const int id = FindOnLabel(change.label, change.type, change.ordinal);
            if (id >= 0)
                history.RestoreFeatureParameters(id, undone ? change.before : change.after);
        }
    }

    int m_featureId;
    QVariantMap m_parameters;
    std::vector<RecordChange> m_changes;
};

} // namespace

bool RunFeatureRebuildStep(int featureId, const QVariantMap& parameters)
{
    return RunUICommand(new FeatureRebuildStep(featureId, parameters)) == 0;
}
