#pragma once
// The About dialog: product name, description, version, build name, support contact and
// copyright notice. Texts come from built-in defaults, then the library's metadata resource,
// then the product version information, which always decides name, version and build name.

#include "ovra_gui_platform_export.h"

#include <QDialog>
#include <QString>

class QGridLayout;
class QLabel;
class QTextEdit;

struct OVRA_GUI_PLATFORM_EXPORT AboutProductMetadata
{
    QString windowTitle;
    QString productName;
    QString productDescription;
    QString version;
    QString buildName;
    QString supportEmail;
    QString copyrightYears;
    QString copyrightHolder;
};

// ":/OvraGUIPlatform/metadata/tirvel_version.json"
OVRA_GUI_PLATFORM_EXPORT extern const char kAboutMetadataResource[];

OVRA_GUI_PLATFORM_EXPORT AboutProductMetadata DefaultAboutMetadata();
OVRA_GUI_PLATFORM_EXPORT AboutProductMetadata LoadAboutMetadata();
// The same with the metadata read from the given file instead of the resource.
OVRA_GUI_PLATFORM_EXPORT AboutProductMetadata LoadAboutMetadataFrom(const QString& path);
OVRA_GUI_PLATFORM_EXPORT QString BuildAboutInfoHtml(const AboutProductMetadata& metadata);

class OVRA_GUI_PLATFORM_EXPORT About : public QDialog
{
    Q_OBJECT

public:
    explicit About(QWidget* parent = nullptr);
    ~About() override;

private:
    QGridLayout* m_gridLayout = nullptr;
    QLabel* m_label_2 = nullptr;
    QTextEdit* m_textEdit = nullptr;
    QLabel* m_label = nullptr;
};
