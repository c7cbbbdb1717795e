/*
 * Keeps the journeys of one set in memory and turns them into HTML pages after every change.
 * beginJourney opens a journey, check gathers results that the next step, addStep or fail takes
 * over, and endJourney stamps the journey's time. Each change rewrites the set's page and then the
 * shared index, which is built from the *.html files found in the folder. Both pages go through
 * AtomicPage, so a page on disk is either the old one or the new one whole. Pictures are saved
 * under the journey's folder with a two-digit step number.
 */
#include "journeyrecorder.h"

#include "journeysupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSaveFile>
#include <QTest>
#include <QTextStream>

namespace {

// Titles, step names, checks and failures pass through this before they enter a page; journey
// names and picture paths are written as they are.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// A page written whole or not at all: the sets' programs run side by side and write the index
// in turn, and a reader never sees half of one.
class AtomicPage
{
public:
    explicit AtomicPage(const QString &path) : m_file(path)
    {
        // If the save file cannot open, the stream gets no device and isOpen reports false, so the
        // caller writes nothing.
        if (m_file.open(QIODevice::WriteOnly)) {
            m_stream.setDevice(&m_file);
            // UTF-8, to match the charset that the pages declare in their head.
            m_stream.setCodec("UTF-8");
        }
    }
    // A file that never opened is not committed; otherwise the stream's buffered text is flushed
    // first, so commit replaces the old page with the complete new one.
    ~AtomicPage()
    {
        if (!m_file.isOpen())
            return;
        m_stream.flush();
        m_file.commit();
    }
    bool isOpen() const { return m_file.isOpen(); }
    QTextStream &stream() { return m_stream; }

private:
    QSaveFile m_file;
    QTextStream m_stream;
};

} // namespace

JourneyRecorder::JourneyRecorder(const QString &folder, const QString &set)
    : m_folder(folder), m_set(set)
{
    // The folder exists before any journey writes into it; mkpath also succeeds when it is already
    // there.
    QDir().mkpath(m_folder);
}

JourneyRecorder::Journey *JourneyRecorder::current()
{
    // The journey being recorded is always the last one begun; before the first there is none, and
    // every recording call then does nothing.
    return m_journeys.isEmpty() ? nullptr : &m_journeys.last();
}

void JourneyRecorder::beginJourney(const QString &name, const QString &title)
{
    // A journey run again starts from an empty folder, so pictures from an earlier run with other
    // step names do not linger beside the new ones.
    QDir(m_folder + QLatin1Char('/') + name).removeRecursively();
    QDir().mkpath(m_folder + QLatin1Char('/') + name);
    Journey journey;
    journey.name = name;
    journey.title = title;
    m_journeys.append(journey);
    // One clock for the journey, restarted here; endJourney reads it for the time shown on the
    // page.
    m_clock.start();
    // The page lists the journey before its first step.
    writeIndex();
}

QString JourneyRecorder::savePicture(const QString &name)
{
    Journey *journey = current();
    if (!journey)
        return QString();
    // Steps are numbered from 1 by the count already recorded, with two digits. The third step
    // named crop in journey 14f-crop is saved as 14f-crop/03-crop.png, relative to the folder,
    // which is the form the page links to.
    const QString file = QStringLiteral("%1/%2-%3.png")
                             .arg(journey->name)
                             .arg(journey->steps.size() + 1, 2, 10, QLatin1Char('0'))
                             .arg(name);
    // What the last action changed is painted and on the X server first, and its short
    // animations (a handle sliding, a page fading in) have ended.
    QTest::qWait(150);
    // A picture that cannot be saved leaves the step without one, and the page then shows no image
    // for it.
    if (!JourneyUi::screenPicture().save(m_folder + QLatin1Char('/') + file))
        return QString();
    return file;
}

void JourneyRecorder::step(const QString &name)
{
    Journey *journey = current();
    if (!journey)
        return;
    Step step;
    step.name = name;
    step.picture = savePicture(name);
    // The checks noted since the last step belong to this one; the list is emptied so the next
    // step starts afresh.
    step.checks = journey->pendingChecks;
    journey->pendingChecks.clear();
    journey->steps.append(step);
    writeIndex();
}

void JourneyRecorder::addStep(const QString &name, const QString &picture,
                              const QStringList &checks, const QString &failure)
{
    Journey *journey = current();
    if (!journey)
        return;
    Step step;
    step.name = name;
    // The other process's picture is linked only if it exists under the folder.
    step.picture = QFile::exists(m_folder + QLatin1Char('/') + picture) ? picture : QString();
    // Checks noted in this process come before the other process's own.
    step.checks = journey->pendingChecks + checks;
    journey->pendingChecks.clear();
    step.failure = failure;
    journey->steps.append(step);
    writeIndex();
}

bool JourneyRecorder::check(const QString &what, bool ok)
{
    // Without a journey the check is not recorded, but ok is still returned.
    if (Journey *journey = current())
        journey->pendingChecks << (ok ? QStringLiteral("✔ ") : QStringLiteral("✘ ")) + what;
    return ok;
}

void JourneyRecorder::fail(const QString &why, const QString &logText)
{
    Journey *journey = current();
    if (!journey)
        return;
    Step step;
    step.name = QStringLiteral("failed");
    // Numbered like any step, so a failure after four steps is saved as 05-failed.png.
    step.picture = savePicture(step.name);
    step.failure = why;
    step.checks = journey->pendingChecks;
    journey->pendingChecks.clear();
    QFile log(m_folder + QLatin1Char('/') + journey->name + QStringLiteral("/failed-log.txt"));
    // Truncate replaces any log an earlier failure of this journey left; every failed step of the
    // journey links this one file.
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(logText.toUtf8());
    journey->steps.append(step);
    writeIndex();
}

void JourneyRecorder::endJourney()
{
    Journey *journey = current();
    if (!journey)
        return;
    // elapsedMs stays at -1 until here, and the page shows a time only for journeys that ended.
    journey->elapsedMs = m_clock.elapsed();
    // Checks after the last picture get a picture of their own.
    if (!journey->pendingChecks.isEmpty())
        step(QStringLiteral("end"));
    writeIndex();
}

void JourneyRecorder::writeIndex() const
{
    // The set's own page comes first, so that even on the first write the index finds it among the
    // folder's *.html files.
    writeSetPage();
    // The sets' pages, whichever of them ran: the runs of the sets write it in turn.
    QStringList pages =
        QDir(m_folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // The index must not link to itself.
    pages.removeAll(QStringLiteral("index.html"));
    AtomicPage index(m_folder + QStringLiteral("/index.html"));
    if (!index.isOpen())
        return;
    QTextStream &out = index.stream();
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>User journeys</title>"
           "</head><body style=\"font-family:sans-serif\">\n<h1>User journeys</h1>\n<ul>\n";
    for (const QString &page : qAsConst(pages))
        out << "<li><a href=\"" << escaped(page) << "\">" << escaped(QFileInfo(page).baseName())
            << "</a></li>\n";
    out << "</ul>\n</body></html>\n";
}

void JourneyRecorder::writeSetPage() const
{
    AtomicPage file(m_folder + QLatin1Char('/') + m_set + QStringLiteral(".html"));
    if (!file.isOpen())
        return;
    QTextStream &out = file.stream();
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>User journeys</title>"
           "<style>body{font-family:sans-serif} img{width:480px;border:1px solid #888}"
           " .failed{color:#b00} td{vertical-align:top;padding:4px}</style></head><body>\n"
           "<h1>User journeys</h1>\n<ul>\n";
    for (const Journey &journey : m_journeys) {
        // The anchor matches the id of the journey's heading further down the page.
        out << "<li><a href=\"#" << journey.name << "\">" << escaped(journey.title) << "</a>";
        if (journey.elapsedMs >= 0)
            out << " (" << journey.elapsedMs << " ms)";
        out << "</li>\n";
    }
    out << "</ul>\n";
    for (const Journey &journey : m_journeys) {
        out << "<h2 id=\"" << journey.name << "\">" << escaped(journey.title) << "</h2>\n<table>\n";
        for (const Step &step : journey.steps) {
            // A step with a failure has its name marked with the failed class, shown in red.
            out << "<tr><td><b" << (step.failure.isEmpty() ? "" : " class=\"failed\"") << ">"
                << escaped(step.name) << "</b>";
            if (!step.failure.isEmpty())
                out << "<p class=\"failed\">" << escaped(step.failure) << "</p><a href=\""
                    << journey.name << "/failed-log.txt\">log</a>";
            out << "<ul>";
            for (const QString &check : step.checks)
                out << "<li>" << escaped(check) << "</li>";
            out << "</ul></td><td>";
            // A step without a picture keeps its row, with an empty cell.
            if (!step.picture.isEmpty())
                out << "<a href=\"" << step.picture << "\"><img src=\"" << step.picture
                    << "\"></a>";
            out << "</td></tr>\n";
        }
        out << "</table>\n";
    }
    out << "</body></html>\n";
}
