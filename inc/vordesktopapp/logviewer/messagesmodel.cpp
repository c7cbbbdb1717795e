/*
 * Holds the logger's records in one growing vector and shows them as a flat six-column table:
 * time, type letter, thread, category, function and message. Records arrive only in blocks through
 * append and leave all at once through clear, so rows are never moved or removed singly. data
 * shows the first three columns centred and grey with no tool tip. It colours only the message
 * column, by category prefix first and then by type.
 */
#include "vordesktopapp/logviewer/messagesmodel.h"

#include <QColor>

MessagesModel::MessagesModel(QObject *parent) : QAbstractTableModel(parent) {}

int MessagesModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows, so no index ever has children.
    return parent.isValid() ? 0 : m_records.size();
}

int MessagesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

QString MessagesModel::typeLetter(int type)
{
    switch (type) {
    case VorLogger::Debug:
        return QStringLiteral("D");
    case VorLogger::Info:
        return QStringLiteral("I");
    case VorLogger::Warning:
        return QStringLiteral("W");
    case VorLogger::Critical:
        return QStringLiteral("!");
    case VorLogger::Fatal:
        return QStringLiteral("x");
    default:
        return QString();
    }
}

QString MessagesModel::threadText(Qt::HANDLE threadId)
{
    // The handle goes through qintptr to a signed 64-bit number so it prints as a decimal.
    // VorLoggerTable measures this same text for its thread column and writes it in its text
    // export.
    return QString::number(qint64(reinterpret_cast<qintptr>(threadId)));
}

QVariant MessagesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return QVariant();
    const VorLogger::MsgInfo &r = m_records.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Display and tool tip share the texts below, except for the short time, type and thread
        // columns, which get no tool tip.
        if (role == Qt::ToolTipRole && column < 3)
            return QVariant();
        switch (column) {
        case 0:
            return r.time.toString(QStringLiteral("hh:mm:ss.zzz"));
        case 1:
            return typeLetter(r.type);
        case 2:
            return threadText(r.threadId);
        case 3:
            return r.category;
        case 4:
            return r.function;
        case 5:
            return r.message;
        default:
            return QVariant();
        }
    case Qt::TextAlignmentRole:
        return column < 3 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (column < 5)
            return QColor(Qt::gray);
        // A "stat." category wins over the type, so such a message is blue even when it is a
        // warning.
        if (r.category.startsWith(QLatin1String("stat.")))
            return QColor(QStringLiteral("#1F94FF"));
        switch (r.type) {
        case VorLogger::Debug:
            return QColor(QStringLiteral("#222222"));
        case VorLogger::Info:
            return QColor(Qt::gray);
        case VorLogger::Warning:
            return QColor(Qt::magenta);
        case VorLogger::Critical:
        case VorLogger::Fatal:
            return QColor(Qt::red);
        default:
            return QVariant();
        }
    default:
        return QVariant();
    }
}

QVariant MessagesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const headers[] = {"Time",     "Type",     "Thread",
                                          "Category", "Function", "Message"};
    if (orientation != Qt::Horizontal || section < 0 || section > 5)
        return QVariant();
    // A heading sits as its column's texts do: a centred "Message" over the wide last column
    // would start beyond the right edge of the table.
    if (role == Qt::TextAlignmentRole)
        return section < 3 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    return QString::fromLatin1(headers[section]);
}

void MessagesModel::append(const QVector<VorLogger::MsgInfo> &records)
{
    // An empty block returns before beginInsertRows, whose last row would otherwise come before
    // its first.
    if (records.isEmpty())
        return;
    // New rows follow the old ones: with 10 records held and 3 arriving, rows 10 to 12 are
    // announced.
    beginInsertRows(QModelIndex(), m_records.size(), m_records.size() + records.size() - 1);
    m_records += records;
    endInsertRows();
}

void MessagesModel::clear()
{
    // A reset rather than a removal of rows, so views drop their whole state at once.
    beginResetModel();
    m_records.clear();
    endResetModel();
}
