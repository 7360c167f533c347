/*
 * Turns each message of the DrawerOutput channel into one line of the panel's text browser.
 * ProcessMessage adds a time stamp and the level's prefix, then emits the two-argument appendText,
 * which is queued to AppendWithColor. AppendWithColor escapes the text and colours it by level.
 * Levels 0 to 5 index both the prefix map and the colour table.
 */
#include "OutputMessage.h"

#include "DrawerOutput.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFont>
#include <QGridLayout>
#include <QTextBrowser>

#include <cstdio>
#include <utility>

namespace {

// Indexed by message level 0 to 5, the same keys as m_mapPrefix.
const char* const kColours[] = {"black", "blue", "red", "purple", "cyan", "skyblue"};

} // namespace

OutputMessage::OutputMessage(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OutputMessage"));
    resize(269, 240);
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("Microsoft YaHei UI")});
    font.setPointSize(10);
    setFont(font);
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_txtOutputMessage = new QTextBrowser(this);
    m_txtOutputMessage->setObjectName(QStringLiteral("txtOutputMessage"));
    m_txtOutputMessage->setEnabled(true);
    QFont browserFont;
    browserFont.setPointSize(10);
    m_txtOutputMessage->document()->setDefaultFont(browserFont);
    // A message may carry a link; clicking it must not navigate the panel or open anything.
    m_txtOutputMessage->setOpenLinks(false);
    m_txtOutputMessage->setOpenExternalLinks(false);
    m_gridLayout->addWidget(m_txtOutputMessage, 0, 0, 1, 1);
    setWindowTitle(QCoreApplication::translate("OutputMessage", "Form"));
    QMetaObject::connectSlotsByName(this);

    // Both connections are queued, so the browser is changed only from the panel's own event loop,
    // whichever thread emits appendText.
    connect(this, qOverload<const QString&>(&OutputMessage::appendText), m_txtOutputMessage, &QTextBrowser::append,
            Qt::QueuedConnection);
    connect(this, qOverload<const QString&, int>(&OutputMessage::appendText), this, &OutputMessage::AppendWithColor,
            Qt::QueuedConnection);
    connect(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage, this, &OutputMessage::ProcessMessage);

    m_mapPrefix.insert(0, tr("Information: "));
    m_mapPrefix.insert(1, tr("Error: "));
    m_mapPrefix.insert(2, tr("Warning: "));
    m_mapPrefix.insert(3, tr("Debug Information: "));
    m_mapPrefix.insert(4, tr("Debug Error: "));
    m_mapPrefix.insert(5, tr("Debug Warning: "));
}

OutputMessage::~OutputMessage() = default;

void OutputMessage::ProcessMessage(int nLevel, QString str)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    // Holds twenty characters ("yyyy/MM/dd hh:mm:ss" plus the tab) and the terminator. The year is
    // taken modulo 10000 so that a positive year prints at most four digits.
    char stamp[21];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d\t", date.year() % 10000, date.month(), date.day(),
                  time.hour(), time.minute(), time.second());
    // Runs on the thread that sent the message (any thread): the map is only read here, never
    // grown, and a level without a prefix gets an empty one.
    const QString prefix = std::as_const(m_mapPrefix).value(nLevel);
    // The level goes along so that AppendWithColor can pick the colour; the prefix is already part
    // of the text.
    Q_EMIT appendText(QString::fromLatin1(stamp) + prefix + str, nLevel);
}

void OutputMessage::AppendWithColor(const QString& str, int nLevel)
{
    // The colour is the panel's markup; the message itself is text.
    const QString colour = nLevel >= 0 && nLevel <= 5 ? QLatin1String(kColours[nLevel]) : QStringLiteral("black");
    m_txtOutputMessage->append(QStringLiteral("<font color = %1>").arg(colour) + str.toHtmlEscaped() +
                               QStringLiteral("< / font>"));
}
