/*
 * Answers a translation request by looking up the source text, read as UTF-8, in the table; the
 * context, disambiguation and count are never used.
 */
#include "MapTranslator.h"

MapTranslator::~MapTranslator() = default;

QString MapTranslator::translate(const char* /*context*/, const char* sourceText, const char* /*disambiguation*/,
                                 int /*n*/) const
{
    const QString source = QString::fromUtf8(sourceText);
    if (m_map.isEmpty())
        return QString();
    const auto found = m_map.constFind(source);
    if (found == m_map.constEnd())
        return QString();
    return found.value();
}
