/*
 * Writes an Entering line when a tracer is built and a Leaving line with the elapsed milliseconds
 * when it is destroyed, at the chosen level and category, with the shared logger's indent raised
 * in between. Both ends are skipped only for a debug-level tracer whose category has debug output
 * off; other levels log regardless.
 */
#include "vordesktopapp/tracelogger.h"

#include "vordesktopapp/vorlogger.h"

#include <QDebug>

TraceLogger::TraceLogger(const QString &message, const char *function,
                         const QLoggingCategory &category, QtMsgType level)
    : m_function(function), m_message(message), m_level(level),
      m_categoryName(category.categoryName()), m_enabled(category.isDebugEnabled())
{
    start();
}

TraceLogger::TraceLogger(const QString &message, QtMsgType level)
    : m_message(message), m_level(level), m_categoryName("default")
{
    const QLoggingCategory category("default");
    m_enabled = category.isDebugEnabled();
    start();
}

TraceLogger::~TraceLogger()
{
    if (!m_enabled && m_level == QtDebugMsg)
        return;
    // The indent is lowered here before the Leaving line and raised in start after the Entering
    // line, so both lines sit at the same depth.
    if (VorLogger *logger = VorLogger::instance())
        logger->decreaseIndent();
    log(QLatin1String("Leaving '") + m_message + QLatin1String("'. Elapsed time: ") +
        QString::number(m_timer.elapsed()));
}

void TraceLogger::start()
{
    if (!m_enabled && m_level == QtDebugMsg)
        return;
    m_timer.start();
    m_message.remove(QLatin1String("__thiscall "));
    log(QLatin1String("Entering '") + m_message + QLatin1Char('\''));
    if (VorLogger *logger = VorLogger::instance())
        logger->increaseIndent();
}

void TraceLogger::log(const QString &text) const
{
    const QMessageLogger logger("", 0, m_function, m_categoryName);
    switch (m_level) {
    case QtDebugMsg:
        logger.debug().noquote() << text;
        break;
    case QtWarningMsg:
        logger.warning().noquote() << text;
        break;
    case QtCriticalMsg:
        logger.critical().noquote() << text;
        break;
    case QtInfoMsg:
        logger.info().noquote() << text;
        break;
    // A fatal level writes nothing.
    case QtFatalMsg:
        break;
    }
}
