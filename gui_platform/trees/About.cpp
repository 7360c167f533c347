#include "About.h"

#include "OvraProductVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTextEdit>

// Qt resource path of the JSON file read by LoadAboutMetadata.
const char kAboutMetadataResource[] = ":/OvraGUIPlatform/metadata/tirvel_version.json";

namespace {

// Translated in the dialog's context; the text itself when there is no translation.
QString AboutTr(const QString& text)
{
    // The UTF-8 bytes of the text are the translation key; an empty translation falls back to the
    // original text.
    const QByteArray bytes = text.toUtf8();
    const QString translated = QCoreApplication::translate("About", bytes.constData());
    return translated.isEmpty() ? text : translated;
}

QFont YaHeiFont(int pointSize, int weight)
{
    // A point size of 0 or less keeps the default size; the weight is cast straight to
    // QFont::Weight, so 700 means bold.
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("Microsoft YaHei UI")});
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

} // namespace

AboutProductMetadata DefaultAboutMetadata()
{
    // These values stand whenever the resource cannot be opened, is not a JSON object or leaves a
    // key empty.
    AboutProductMetadata metadata;
    metadata.windowTitle = QStringLiteral("About Tirvel");
    metadata.productName = QStringLiteral("Tirvel");
    metadata.productDescription = QStringLiteral("3D modelling of mechanical parts and assemblies");
    metadata.version = QStringLiteral("1.0.0");
    metadata.buildName = QStringLiteral("Tirvel");
    metadata.supportEmail = QStringLiteral("support@tirvel.example");
    metadata.copyrightYears = QStringLiteral("2024-2026");
    metadata.copyrightHolder = QStringLiteral("Tirvel");
    return metadata;
}

AboutProductMetadata LoadAboutMetadataFrom(const QString& path)
{
    // Each JSON key overrides its field only when its trimmed string is non-empty; product name,
    // version and build name are then overwritten from the version info in any case.
    AboutProductMetadata metadata = DefaultAboutMetadata();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (document.isObject()) {
            const QJsonObject object = document.object();
            // Maps each JSON key to the metadata member it fills, through a pointer to member, so
            // one loop handles every field.
            const struct
            {
                const char* key;
                QString AboutProductMetadata::*field;
            } keys[] = {{"window_title", &AboutProductMetadata::windowTitle},
                        {"product_name", &AboutProductMetadata::productName},
                        {"product_description", &AboutProductMetadata::productDescription},
                        {"version", &AboutProductMetadata::version},
                        {"build_name", &AboutProductMetadata::buildName},
                        {"support_email", &AboutProductMetadata::supportEmail},
                        {"copyright_years", &AboutProductMetadata::copyrightYears},
                        {"copyright_holder", &AboutProductMetadata::copyrightHolder}};
            for (const auto& entry : keys) {
                // A missing or non-string JSON value reads as an empty string and so keeps the
                // default.
                const QString value = object.value(QLatin1String(entry.key)).toString().trimmed();
                if (!value.isEmpty())
                    metadata.*entry.field = value;
            }
        }
    }
    const OvraProductVersionInfo info = OvraLoadProductVersionInfo();
    metadata.productName = info.productName;
    metadata.version = info.version;
    // The build name deliberately mirrors the product name from the version info, not the JSON
    // build_name.
    metadata.buildName = info.productName;
    return metadata;
}

AboutProductMetadata LoadAboutMetadata()
{
    return LoadAboutMetadataFrom(QString::fromLatin1(kAboutMetadataResource));
}

QString BuildAboutInfoHtml(const AboutProductMetadata& metadata)
{
    // Each line is translated, filled with its value and only then HTML-escaped, so markup
    // characters in the metadata show as plain text.
    const QString description = AboutTr(metadata.productDescription).toHtmlEscaped();
    const QString version = QCoreApplication::translate("About", "Version: %1").arg(metadata.version).toHtmlEscaped();
    const QString support =
        QCoreApplication::translate("About", "Technical support: %1").arg(metadata.supportEmail).toHtmlEscaped();
    const QString build = QCoreApplication::translate("About", "Build name: %1").arg(metadata.buildName).toHtmlEscaped();
    const QString paragraph = QStringLiteral(
        "<p align=\"center\" style=\" margin-top:0px; margin-bottom:%1px; margin-left:0px; margin-right:0px; "
        "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-size:%2pt; font-weight:600;\">%3</span></p>");
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
                          "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
                          "p, li { white-space: pre-wrap; }\n"
                          "</style></head><body style=\" font-family:'Microsoft YaHei UI'; font-size:9pt; "
                          "font-weight:700; font-style:normal;\">\n") +
           paragraph.arg(QStringLiteral("6"), QStringLiteral("12"), description) + QLatin1Char('\n') +
           paragraph.arg(QStringLiteral("6"), QStringLiteral("10"), version) + QLatin1Char('\n') +
           paragraph.arg(QStringLiteral("6"), QStringLiteral("10"), support) + QLatin1Char('\n') +
           paragraph.arg(QStringLiteral("0"), QStringLiteral("10"), build) + QStringLiteral("</body></html>");
}

About::About(QWidget* parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("About"));
    resize(527, 153);
    // The library's own icon: nothing is read from the working folder.
    setWindowIcon(QIcon(QStringLiteral(":/OvraGUIPlatform/icons/tirvel.png")));
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_gridLayout->setSpacing(6);
    m_gridLayout->setContentsMargins(11, 11, 11, 11);
    m_label_2 = new QLabel(this);
    m_label_2->setObjectName(QStringLiteral("label_2"));
    m_label_2->setFont(YaHeiFont(14, 700));
    m_label_2->setLineWidth(6);
    m_label_2->setAlignment(Qt::AlignCenter);
    m_gridLayout->addWidget(m_label_2, 0, 0, 1, 1);
    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    m_textEdit->setFont(YaHeiFont(-1, 700));
    m_textEdit->setReadOnly(true);
    m_gridLayout->addWidget(m_textEdit, 1, 0, 1, 1);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setFont(YaHeiFont(-1, 700));
    m_gridLayout->addWidget(m_label, 2, 0, 1, 1);
    // Connects any on_<object>_<signal> slots, which is why each widget is given an object name.
    QMetaObject::connectSlotsByName(this);

    // Metadata is loaded afresh for each dialog; the title is the translated window title followed
    // by the version.
    const AboutProductMetadata metadata = LoadAboutMetadata();
    setWindowTitle(QStringLiteral("%1 %2").arg(AboutTr(metadata.windowTitle), metadata.version));
    m_label_2->setText(AboutTr(metadata.productName));
    m_textEdit->setReadOnly(true);
    // No frame, focus, scroll bars or document margin, so the HTML looks like static text rather
    // than an editor.
    m_textEdit->setFrameShape(QFrame::NoFrame);
    m_textEdit->setFocusPolicy(Qt::NoFocus);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->document()->setDocumentMargin(0);
    m_textEdit->setHtml(BuildAboutInfoHtml(metadata));
    m_label->setText(QCoreApplication::translate("About", "Copyright (C) %1 %2. All rights reserved.")
                         .arg(metadata.copyrightYears, metadata.copyrightHolder)
                         .toHtmlEscaped());
}

About::~About() = default;
