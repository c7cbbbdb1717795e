/*
 * Declares the tracer, used as a stack object; copies are deleted because each instance owns one
 * indent step and one Leaving line.
 */
#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>

// Logs "Entering" and "Leaving" around a scope and indents everything logged in between.
class TraceLogger
{
public:
    TraceLogger(const QString &message, const char *function, const QLoggingCategory &category,
                QtMsgType level);
    TraceLogger(const QString &message, QtMsgType level);
    ~TraceLogger();

    TraceLogger(const TraceLogger &) = delete;
    TraceLogger &operator=(const TraceLogger &) = delete;

private:
    void start();
    void log(const QString &text) const;

    const char *m_function = nullptr;
    QString m_message;
    QElapsedTimer m_timer;
    QtMsgType m_level = QtDebugMsg;
    // Points at the category's own name or at a literal, so that category must outlive the tracer.
    const char *m_categoryName = nullptr;
    bool m_enabled = false;
};
