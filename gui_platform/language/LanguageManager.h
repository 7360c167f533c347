#pragma once
// The user-interface language. Every text is written in English and passed through Qt's
// translation when shown; in Chinese two translators sit in the application: the table of
// our own texts on top, Qt's own Chinese catalogue (standard dialogs and buttons) beneath.
// English is the state in which neither is installed. The choice is kept under "ui/language"
// ("en_US" or "zh_CN") in the product's settings.
//
// Start-up calls Initialize once the application exists and before the main window is
// built, so the window comes up in the stored language without any signal. Later switches
// go through SetLanguage, which emits LanguageChanged; components that keep texts on screen
// set them again through tr() when it arrives (Qt's own language-change event is not used).

#include "MapTranslator.h"
#include "ovra_gui_platform_export.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTranslator>

class QApplication;

class OVRA_GUI_PLATFORM_EXPORT LanguageManager : public QObject
{
    Q_OBJECT

public:
    enum Language { English = 0, Chinese = 1 };
    Q_ENUM(Language)

    // Created on the first call, destroyed at process exit.
    static LanguageManager& Instance();

    // Builds the table, looks for Qt's own Chinese catalogue and installs the stored
    // language. A null application installs nothing, ever; the language is still recorded,
    // stored and signalled by SetLanguage.
    void Initialize(QApplication* application);

    // Nothing at all when the language is the current one. Otherwise installs or removes the
    // translators, stores the choice when persist is true (written out before the signal)
    // and emits LanguageChanged.
    void SetLanguage(Language language, bool persist);
    Language GetLanguage() const;

Q_SIGNALS:
    void LanguageChanged(LanguageManager::Language language);

private:
    LanguageManager();
    ~LanguageManager() override;
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;

    QHash<QString, QString> BuildChineseMap() const;
    void LoadQtBaseChineseTranslator();
    void LoadStoredLanguage();
    void ApplyTranslator(Language language);

    QApplication* m_application = nullptr; // not owned; only the sign that an application exists
    Language m_language = English;
    MapTranslator m_mapTranslator;
    QTranslator m_qtTranslator;
    bool m_qtTranslatorLoaded = false;
};
