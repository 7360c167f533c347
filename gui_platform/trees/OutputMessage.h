#pragma once
// The message panel of the main window's message dock: every message of the message channel
// as one time-stamped line, prefixed and coloured by its level. Message texts are shown as
// plain text (escaped into the coloured paragraph) and links in them are never followed.

#include "ovra_gui_platform_export.h"

#include <QMap>
#include <QString>
#include <QWidget>

class QGridLayout;
class QTextBrowser;

class OVRA_GUI_PLATFORM_EXPORT OutputMessage : public QWidget
{
    Q_OBJECT

public:
    explicit OutputMessage(QWidget* parent = nullptr);
    ~OutputMessage() override;

    QTextBrowser* TextBrowser() const { return m_txtOutputMessage; }

Q_SIGNALS:
    void appendText(const QString& str);
    void appendText(const QString& str, int nLevel);

public Q_SLOTS:
    void ProcessMessage(int nLevel, QString str);
    void AppendWithColor(const QString& str, int nLevel);

private:
    QGridLayout* m_gridLayout = nullptr;
    QTextBrowser* m_txtOutputMessage = nullptr;
    QMap<int, QString> m_mapPrefix;
};
