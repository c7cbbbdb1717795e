#pragma once

#include "core/export/mediaencoder.h"

#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class Document;

// Manual-reset event: set = running, reset = paused.
struct PauseEvent
{
    void set();
    void reset();
    bool isSet();
    // Blocks while reset; false when the wait ended because of a cancel request.
    bool wait(const std::atomic<bool> &cancel);

    std::mutex mutex;
    std::condition_variable cond;
    bool signalled = true;
};

struct mediaencoder::Private
{
    int decodingEngine = 9;
    float scaleFactor = 1.0f;
    int readFailureLimit = 3;
    bool useHardwareEncoder = false;
    float frameRate = 30.0f;
    QSize size{1920, 1080};
    QString outputPath;
    QPointer<Document> document;
    std::atomic<bool> running{false};
    PauseEvent pauseEvent;
    bool eventExists = false;
    std::thread thread;
    // The export thread before, which had done its work when the next one started but may not
    // have exited yet: joined at the start after, or at the end.
    std::thread endedThread;
    // The thread's body has returned; the thread may still have to exit.
    std::atomic<bool> threadEnded{true};
    // A start asked for while a cancelled export's thread was still ending; it follows that end.
    bool startPending = false;
    // Paused while its start still waits for the last export's thread: it begins paused.
    bool pausePending = false;
    bool withAudio = true;
    qint64 startTime = 0;
    int quality = 0;
    qint64 durationLimit = 0;
    std::atomic<bool> cancelRequested{false};
    // A cancel and the replacing of the target exclude each other: whichever comes first wins.
    std::mutex commitMutex;
    bool committing = false;
    FileCheck fileCheck;

    SourceFactory sourceFactory;
    int frameWaitLimitMs = 10000;
    int writeAttempts = 30;
    int writeRetryIntervalMs = 200;
    qint64 lastEstimateSecond = 0;
    // Times the export thread found the composed frame not ready yet, and how long it waited
    // for such frames in all (the composition was then the slower side).
    qint64 frameWaits = 0;
    qint64 frameWaitNs = 0;
    std::function<qint64()> msecSource;
    QString phase; // what the thread does now, for crash reports

    // Keeps the phase and hands it to the crash report as the property "encoder".
    void setPhase(const QString &text);
    qint64 nowMsec() const;
};
