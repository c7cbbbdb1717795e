#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class JourneyHarness;
class QWidget;

// One start of the program in a process of its own, for the recovery journey: the journey's
// process cannot crash or be killed itself. A stage does its steps in the program, saves a
// picture per step and writes what it saw to the exchange folder; then it waits to be killed,
// or ends as a user ends the program. Runs as `tst_journeys --recovery-child <stage> <exchange
// folder> [key=value ...]` with the home the stages share in VVE_JOURNEY_HOME.
class RecoveryChild
{
public:
    static constexpr char kArgument[] = "--recovery-child";
    // The journey whose folder holds the stages' pictures.
    static constexpr char kJourney[] = "21-recovery";

    // Edits, saves through the maintenance menu, edits again; waits.
    static constexpr char kEdit[] = "edit";
    // Checks the project that came back; waits.
    static constexpr char kReopen[] = "reopen";
    // Answers the crash report question with "DON'T SEND"; waits.
    static constexpr char kDecline[] = "decline";
    // Answers it with "SEND"; ends.
    static constexpr char kAccept[] = "accept";

    // What a stage wrote: its steps with their pictures and checks, and values for the next one.
    struct Result
    {
        struct Step
        {
            QString name;
            QString picture; // relative to the journeys' folder
            QStringList checks;
        };
        bool written = false;
        QVector<Step> steps;
        QHash<QString, QString> values;
    };
    static Result readResult(const QString &exchange, const QString &stage);

    RecoveryChild(JourneyHarness &harness, const QStringList &arguments);

    // The program's run with the stage's steps; the process's exit code.
    int run(char *program);

private:
    int steps();
    bool edit();
    bool reopen();
    bool answerCrashReport();
    // Before the program starts: where reports go and the fake's certificate trusted.
    bool prepareCrashReportServer();
    void watchForCrashReportQuestion();

    bool check(const QString &what, bool ok);
    void step(const QString &name);
    void writeResult() const;
    // Waits on the condition with the journeys' ceiling.
    bool waitFor(const QString &what, const std::function<bool()> &condition);

    JourneyHarness &m_harness;
    QString m_stage;
    QString m_exchange;
    QHash<QString, QString> m_arguments;
    Result m_result;
    QStringList m_pending;
    bool m_allOk = true;
    // The crash report question as it was seen.
    int m_questions = 0;
    QString m_questionText;
};
