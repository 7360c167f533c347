#pragma once
// A translator that answers from an English-to-Chinese table held in memory instead of a
// catalogue file. The English source text alone is the key: the context, the disambiguation
// and the count are ignored, so one English text reads the same in every class that shows it.

#include "ovra_gui_platform_export.h"

#include <QHash>
#include <QString>
#include <QTranslator>

#include <utility>

class OVRA_GUI_PLATFORM_EXPORT MapTranslator : public QTranslator
{
public:
    MapTranslator() = default;
    ~MapTranslator() override;

    // Replaces the table; the language manager fills it once at start-up.
    void SetMap(QHash<QString, QString> map) { m_map = std::move(map); }
    const QHash<QString, QString>& Map() const { return m_map; }

    // The Chinese text of the exact source text (case, spaces, "&" and "%1" included), or a
    // null string, so that the application asks the next translator and at last shows the
    // source text. Placeholders are left for the caller's arguments.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;

private:
    QHash<QString, QString> m_map;
};
