#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVector>

// What the journeys leave behind for a person to look at: one picture of the screen per step
// under <folder>/<journey>/<nn>-<step>.png, the checks each step made, and an index page listing
// them all. Each set of journeys runs in a program of its own and has its own page
// (<folder>/<set>.html); index.html links the pages. A page is rewritten after every step, so a
// run that stops half-way still shows how far it came.
class JourneyRecorder
{
public:
    JourneyRecorder(const QString &folder, const QString &set);

    QString folder() const { return m_folder; }

    // Starts the next journey; its folder is emptied first.
    void beginJourney(const QString &name, const QString &title);
    bool hasJourney() const { return !m_journeys.isEmpty(); }
    // Saves the screen as the journey's next step, with the checks made since the last one.
    void step(const QString &name);
    // A step whose picture another process saved (relative to the folder) with its checks.
    void addStep(const QString &name, const QString &picture, const QStringList &checks,
                 const QString &failure);
    // Notes a check for the next step; returns ok, so callers can pass it on to QVERIFY2.
    bool check(const QString &what, bool ok);
    // The current step failed: its picture and the program's log are kept under the failure's
    // name, and the step is marked on the page.
    void fail(const QString &why, const QString &logText);
    // The journey ended: its time goes on the page.
    void endJourney();

    void writeIndex() const;

private:
    struct Step
    {
        QString name;
        QString picture;
        QStringList checks;
        QString failure;
    };
    struct Journey
    {
        QString name;
        QString title;
        QVector<Step> steps;
        QStringList pendingChecks;
        qint64 elapsedMs = -1;
    };

    void writeSetPage() const;
    QString savePicture(const QString &name);
    Journey *current();

    QString m_folder;
    QString m_set;
    QVector<Journey> m_journeys;
    QElapsedTimer m_clock;
};
