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

// The change inside one document command: opened here unless one is open already (the change's
// own transactions nest in it), committed when the change succeeded, aborted otherwise. With
// `emptyFails`, a change that wrote nothing counts as failed. What a change without an open
// command writes would belong to no step of the document's undo list.
bool ChangeInDocumentCommand(const std::function<bool()>& change, bool emptyFails)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    const bool opened = !doc.IsNull() && !doc->HasOpenCommand();
    if (opened)
        doc->NewCommand();
    bool done = false;
    try {
        done = change();
    } catch (...) {
        if (opened && doc->HasOpenCommand())
            doc->AbortCommand();
        throw;
    }
    if (!opened || !doc->HasOpenCommand())
        return done;
    if (!done) {
        doc->AbortCommand();
        return false;
    }
    const bool committed = doc->CommitCommand();
    return committed || !emptyFails;
}

// The id of the ordinal-th item of that type on the label (the ordinal of the item with the id
// when `ordinal` is given); -1 when there is none. An undo and a redo of the steps before a step
// record items anew under new ids, never in another place.
int FindFeatureOnLabel(const TDF_Label& label, const std::string& type, int wanted, int* ordinal = nullptr)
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
            if (FindFeatureOnLabel(item.label, item.type, item.id, &ordinal) >= 0)
                m_changes.push_back({item.label, item.type, ordinal, *found->second, item.parameters});
        }
        return true;
    }

    // The history's rebuild writes inside a transaction of the document's data, which the
    // document's undo list never sees unless a document command holds it.
    bool RebuildInDocumentCommand(FeatureHistoryManager& history)
    {
        return ChangeInDocumentCommand([&] { return history.RebuildFeature(m_featureId, m_parameters); }, false);
    }

    // The document's records came back with the step; the items follow them without writing.
    void GiveBack(bool undone)
    {
        FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
        for (const RecordChange& change : m_changes) {
            const int id = FindFeatureOnLabel(change.label, change.type, change.ordinal);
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

namespace {

class FeatureSuppressionStep final : public DocumentStepCommand
{
public:
    FeatureSuppressionStep(int featureId, bool suppress)
        : DocumentStepCommand(suppress ? QStringLiteral("Suppress") : QStringLiteral("Unsuppress"),
                              [this] { return Apply(); })
        , m_featureId(featureId)
        , m_suppress(suppress)
    {
    }

    bool Undo() override { return DocumentStepCommand::Undo() && GiveBack(!m_suppress); }
    bool Redo() override { return DocumentStepCommand::Redo() && GiveBack(m_suppress); }

private:
    bool Apply()
    {
        FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
        const FeatureHistoryItem* item = history.GetFeature(m_featureId);
        if (item == nullptr || history.IsFeatureDirectlySuppressed(m_featureId) == m_suppress)
            return false;
        m_label = item->label;
        m_type = item->type;
        // An item without a label (or not found on it) keeps its id: the document's undo and
        // redo record no item anew that has no label of its own.
        if (m_label.IsNull() || FindFeatureOnLabel(m_label, m_type, m_featureId, &m_ordinal) < 0)
            m_ordinal = -1;
        // The rebuild of an unsuppress restores the flag itself when it fails; the flag of a
        // change that the step takes back (a throw after the history's part) is put back here.
        bool done = false;
        try {
            done = ChangeInDocumentCommand(
                [&] { return m_suppress ? history.SuppressFeature(m_featureId) : history.UnsuppressFeature(m_featureId); },
                false);
        } catch (...) {
            history.RestoreFeatureSuppression(m_featureId, !m_suppress);
            throw;
        }
        if (!done)
            history.RestoreFeatureSuppression(m_featureId, !m_suppress);
        return done;
    }

    // The document's visibility came back with the step; the item's flag follows it.
    bool GiveBack(bool suppressed)
    {
        const int id = m_ordinal < 0 ? m_featureId : FindFeatureOnLabel(m_label, m_type, m_ordinal);
        if (id >= 0)
            FeatureHistoryManager::GetInstance().RestoreFeatureSuppression(id, suppressed);
        return true;
    }

    int m_featureId;
    bool m_suppress;
    TDF_Label m_label;
    std::string m_type;
    int m_ordinal = 0;
};

} // namespace

bool RunDocumentChangeStep(const QString& name, std::function<bool()> change)
{
    if (!change)
        return false;
    return RunUICommand(new DocumentStepCommand(name, [change = std::move(change)] {
               return ChangeInDocumentCommand(change, true);
           }))
           == 0;
}

bool RunFeatureSuppressionStep(int featureId, bool suppress)
{
    return RunUICommand(new FeatureSuppressionStep(featureId, suppress)) == 0;
}

namespace {

class FeatureHistoryStep final : public DocumentStepCommand
{
public:
    FeatureHistoryStep(QString name, std::function<bool()> change)
        : DocumentStepCommand(std::move(name), [this] { return Apply(); })
        , m_historyChange(std::move(change))
    {
    }

    bool CanExecute() override { return static_cast<bool>(m_historyChange); }
    bool Undo() override { return DocumentStepCommand::Undo() && GiveBack(m_before); }
    bool Redo() override { return DocumentStepCommand::Redo() && GiveBack(m_after); }

private:
    bool Apply()
    {
        FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
        m_before = history.GetArrangement();
        bool done = false;
        try {
            done = ChangeInDocumentCommand(m_historyChange, false);
        } catch (...) {
            history.RestoreArrangement(m_before);
            throw;
        }
        if (!done) {
            history.RestoreArrangement(m_before);
            return false;
        }
        m_after = history.GetArrangement();
        return true;
    }

    // The document came back with the step; the history follows it without writing.
    static bool GiveBack(const std::vector<FeatureHistoryItem>& arrangement)
    {
        FeatureHistoryManager::GetInstance().RestoreArrangement(arrangement);
        return true;
    }

    std::function<bool()> m_historyChange;
    std::vector<FeatureHistoryItem> m_before;
    std::vector<FeatureHistoryItem> m_after;
};

} // namespace

std::unique_ptr<IUICommand> MakeFeatureHistoryStep(const QString& name, std::function<bool()> change)
{
    return std::make_unique<FeatureHistoryStep>(name, std::move(change));
}
