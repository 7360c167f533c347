/*
 * Keeps the one interface language for the process and switches two translators in the application
 * to match it. Initialize fills the table translator, tries to load Qt's own Chinese catalogue,
 * and then applies the stored choice. Only after that does SetLanguage change the language. All
 * install and remove calls pass through ApplyTranslator, which never touches the translators when
 * no application was given.
 */
#include "LanguageManager.h"

#include "ChineseTable.h"
#include "ProjectState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QSettings>
#include <QStringList>

#include <memory>

namespace {

// A stored value other than kChineseCode, including a missing one, is read as English.
const char* const kLanguageKey = "ui/language";
const char* const kEnglishCode = "en_US";
const char* const kChineseCode = "zh_CN";

} // namespace

LanguageManager& LanguageManager::Instance()
{
    // A function-local static, so C++ builds it once on the first call, even when several threads
    // call at once.
    static LanguageManager instance;
    return instance;
}

LanguageManager::LanguageManager() = default;

LanguageManager::~LanguageManager() = default;

void LanguageManager::Initialize(QApplication* application)
{
    m_application = application;
    // Built once, whatever the language: a later switch only moves translators.
    m_mapTranslator.SetMap(BuildChineseMap());
    // This must run before LoadStoredLanguage, because ApplyTranslator installs Qt's catalogue
    // only when m_qtTranslatorLoaded is already set.
    LoadQtBaseChineseTranslator();
    LoadStoredLanguage();
}

LanguageManager::Language LanguageManager::GetLanguage() const
{
    return m_language;
}

void LanguageManager::SetLanguage(Language language, bool persist)
{
    // Returning here also skips the settings write and the signal.
    if (language == m_language)
        return;
    m_language = language;
    ApplyTranslator(language);
    if (persist) {
        // Closed here, so the store is written before any listener runs.
        const std::unique_ptr<QSettings> settings = MakeProductSettings();
        settings->setValue(QLatin1String(kLanguageKey),
                           QLatin1String(language == Chinese ? kChineseCode : kEnglishCode));
    }
    Q_EMIT LanguageChanged(language);
}

QHash<QString, QString> LanguageManager::BuildChineseMap() const
{
    QHash<QString, QString> map;
    // The blocks are read in order, and QHash::insert replaces existing keys. If "Open" appears in
    // both blocks, the second block's Chinese text wins.
    const ChineseTableBlock blocks[] = {ChineseTableFirstBlock(), ChineseTableSecondBlock()};
    // The sum of rows is an upper bound, since repeated keys take no extra slot.
    map.reserve(blocks[0].count + blocks[1].count);
    for (const ChineseTableBlock& block : blocks) {
        for (int i = 0; i < block.count; ++i)
            map.insert(QString::fromUtf8(block.rows[i].english), QString::fromUtf8(block.rows[i].chinese));
    }
    return map;
}

void LanguageManager::LoadQtBaseChineseTranslator()
{
    const QStringList names = {QStringLiteral("qtbase_zh_CN"), QStringLiteral("qt_zh_CN")};
    QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // applicationDirPath needs an application instance, so the application's own folders are added
    // only when one was given.
    if (m_application) {
        const QString appFolder = QCoreApplication::applicationDirPath();
        folders << appFolder + QStringLiteral("/translations") << appFolder;
    }
    // This stops a folder that is both Qt's path and the application folder from being tried
    // twice.
    folders.removeDuplicates();

    // Every folder is searched for the first name before the second name is tried.
    for (const QString& name : names) {
        for (const QString& folder : folders) {
            if (folder.isEmpty() || !QDir(folder).exists())
                continue;
            // The first successful load ends the search. If nothing loads, the flag stays false
            // and ApplyTranslator never installs or removes the Qt translator.
            if (m_qtTranslator.load(name, folder)) {
                m_qtTranslatorLoaded = true;
                return;
            }
        }
    }
}

void LanguageManager::LoadStoredLanguage()
{
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    const QString stored = settings->value(QLatin1String(kLanguageKey), QLatin1String(kEnglishCode)).toString();
    // Set directly instead of through SetLanguage, so at start-up nothing is compared, written or
    // signalled.
    m_language = stored == QLatin1String(kChineseCode) ? Chinese : English;
    ApplyTranslator(m_language);
}

void LanguageManager::ApplyTranslator(Language language)
{
    if (!m_application)
        return;
    // Both are removed before anything is installed, so reapplying never stacks a translator
    // twice. Removing one that is not installed only returns false.
    QCoreApplication::removeTranslator(&m_mapTranslator);
    if (m_qtTranslatorLoaded)
        QCoreApplication::removeTranslator(&m_qtTranslator);
    if (language != Chinese)
        return;
    // The last one installed is asked first: the table, then Qt's catalogue beneath it.
    if (m_qtTranslatorLoaded)
        QCoreApplication::installTranslator(&m_qtTranslator);
    QCoreApplication::installTranslator(&m_mapTranslator);
}
