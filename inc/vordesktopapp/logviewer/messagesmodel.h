#pragma once

#include "vordesktopapp/vorlogger.h"

#include <QAbstractTableModel>
#include <QVector>

// The messages shown by the log table; private to the log viewer.
class MessagesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MessagesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void append(const QVector<VorLogger::MsgInfo> &records);
    void clear();
    const QVector<VorLogger::MsgInfo> &records() const { return m_records; }

    // D, I, W, ! and x for the logger's types; empty for any other.
    static QString typeLetter(int type);
    static QString threadText(Qt::HANDLE threadId);

private:
    QVector<VorLogger::MsgInfo> m_records;
};
