#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

class IAudioReader;

// The audio mixer: turns the audible clips of a document into mixed packets.
class audioprocessor : public QObject
{
    Q_OBJECT

public:
    // The filter description of a clip's effective properties; rate is the mixer's output rate.
    static QString buildFilterString(const QHash<QString, QVariant> &properties, quint32 rate);
    // An opened reader for the file's audio, or null.
    static IAudioReader *createAudioReader(const QString &path);
};
