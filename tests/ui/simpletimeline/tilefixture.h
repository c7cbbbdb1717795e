/*
 * Builds the scene for storyboard tile tests, and the main body that runs them. TileBoard extends
 * Storyboard with one window that holds three things: a graphic row, an audio row 10 px below it,
 * and a mouse-transparent transition layer over the graphic row. It also seeds the library with
 * three missing-media items and a silence item. A test calls add() to append clips by letter, then
 * tile() to make a widget for a clip, then show() when it needs real clicks, keys or focus.
 * runTileTest prepares the application, its log home and private settings before handing control
 * to QtTest.
 */
#pragma once

#include "storyboardfixture.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/simpletimeline/simpletimelinetrackwidget.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

// A storyboard document with a graphic row and an audio row shown in one window, and tiles made
// on its clips. Letters: V video, P photo, C colour, A audio, S the silence item; a trailing
// "!" makes the clip's media missing.
struct TileBoard : Storyboard
{
    // Parent of both rows and the transition layer, so showing it shows them all.
    QWidget window;
    SimpleTimelineTrackWidget *graphicRow;
    SimpleTimelineTrackWidget *audioRow;
    QWidget *transitionLayer;
    QString audioTrack;
    // Owns every tile that tile() makes. Members are destroyed in reverse order, so the tiles go
    // before the window. Clearing the vector destroys tiles in the middle of a test.
    std::vector<std::unique_ptr<SimpleTimelineClipWidget>> tiles;

    // Library uuid of the silence item; add("S") makes clips that refer to it.
    static QString silenceUuid() { return QStringLiteral("5f181365-5301-4242-bbef-cdbcc8b25da2"); }

    TileBoard()
        : graphicRow(new SimpleTimelineTrackWidget(SimpleTimelineTrackWidget::GraphicRow, nullptr,
                                                   &window)),
          audioRow(
              new SimpleTimelineTrackWidget(SimpleTimelineTrackWidget::AudioRow, nullptr, &window)),
          transitionLayer(new QWidget(&window))
    {
        // The graphic row takes 240 px and the audio row starts 10 px under it. The transition
        // layer covers the same rectangle as the graphic row, so buttons placed on it line up with
        // graphic tiles.
        window.resize(1200, 400);
        graphicRow->setGeometry(0, 0, 1200, 240);
        audioRow->setGeometry(0, 250, 1200, 30);
        transitionLayer->setGeometry(0, 0, 1200, 240);
        // The layer lies over the graphic tiles, so it must let clicks through to them.
        transitionLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
        audioTrack = doc->mainAudioTrack(true);
        // Gives a library item a title, a missing flag and the path /media/<title>; the
        // missing-file tooltip later shows that path.
        auto titled = [](MediaLibraryItem it, const QString &title, bool missing = false) {
            it.title = title;
            it.isFileMissing = missing;
            it.aliasFilePath = QStringLiteral("/media/") + title;
            return it;
        };
        using DocTest::item;
        using DocTest::sec;
        // Registers the missing video, photo and audio items with their files marked gone, so V!,
        // P! and A! tiles report missing media, plus the silence item.
        DocTest::addToLibrary(
            doc.data(),
            {titled(item(Enums::VideoClip, QStringLiteral("{video!}"), sec(10), QSize(1920, 1080)),
                    QStringLiteral("gone.mp4"), true),
             titled(item(Enums::PhotoClip, QStringLiteral("{photo!}"), Time(), QSize(800, 600)),
                    QStringLiteral("gone.jpg"), true),
             titled(item(Enums::AudioClip, QStringLiteral("{audio!}"), sec(20)),
                    QStringLiteral("gone.mp3"), true),
             titled(item(Enums::AudioClip, silenceUuid(), sec(20)), QStringLiteral("Silence"))});
    }

    // Maps a kind letter and the missing flag to a library uuid. C has no missing form, and any
    // unknown letter gives an empty string.
    static QString libraryFor(QChar letter, bool missing)
    {
        switch (letter.toLatin1()) {
        case 'V':
            return missing ? QStringLiteral("{video!}") : QStringLiteral("{video}");
        case 'P':
            return missing ? QStringLiteral("{photo!}") : QStringLiteral("{photo}");
        case 'C':
            return QStringLiteral("{color}");
        case 'A':
            return missing ? QStringLiteral("{audio!}") : QStringLiteral("{audio}");
        case 'S':
            return silenceUuid();
        default:
            return QString();
        }
    }

    // Adds the clip after the others of its row; returns its uuid.
    QString add(const QString &kind, double seconds = 5)
    {
        // Only the first character picks the kind and a trailing ! picks missing media, so "A!" is
        // a missing audio clip and "S" the silence clip.
        const QChar letter = kind.at(0);
        const bool missing = kind.endsWith(QLatin1Char('!'));
        // Silence goes on the audio track as an audio clip, just like A.
        const bool audio = letter == QLatin1Char('A') || letter == QLatin1Char('S');
        const QString track = audio ? audioTrack : row;
        // Video clips are always 10 s long, whatever seconds says: add("V", 3) still makes a 10 s
        // clip.
        const Time length = letter == QLatin1Char('V') ? DocTest::sec(10) : DocTest::sec(seconds);
        // The clip starts where the latest clip of that track ends; after two 5 s photos, a third
        // starts at 10 s.
        const QString uuid = doc->addClip(audio ? Enums::AudioClip : typeOf(letter), track,
                                          libraryFor(letter, missing), trackEnd(track), length);
        // Undo history of the setup is dropped, so tests that count undo steps see only their own
        // edits.
        doc->undoStack()->clear();
        return uuid;
    }

    // Greatest end time among the track's clips; an empty track gives a default-constructed Time.
    Time trackEnd(const QString &track)
    {
        Time end;
        for (const QString &uuid : doc->clipsOfTrack(track))
            end = std::max(end, doc->clip(uuid)->end());
        return end;
    }

    // Picks the row from the clip's type: audio clips go to the audio row, and anything else,
    // including a null clip, goes to the graphic row.
    SimpleTimelineClipWidget *tile(const QString &uuid, int audioWidth = 400)
    {
        const QSharedPointer<DocClip> clip = doc->clip(uuid);
        const bool audio = clip && clip->type() == Enums::AudioClip;
        auto *t = new SimpleTimelineClipWidget(doc.data(), clip, audio ? audioRow : graphicRow,
                                               transitionLayer);
        // Audio tiles take the width the test asks for, since the handle and popup tests turn on
        // that width; graphic tiles take their own hint size.
        if (audio)
            t->resize(audioWidth, t->sizeHint().height());
        else
            t->resize(t->sizeHint());
        tiles.emplace_back(t);
        return t;
    }

    // Shown and active, so that clicks, keys and visibility are real.
    bool show()
    {
        // Returns false if the window is not exposed or not activated within the ceiling wait;
        // callers wrap the call in QVERIFY.
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs) &&
               QTest::qWaitForWindowActive(&window, TestWaits::kCeilingMs);
    }
};

#include "application.h"
#include "fakespeakers.h"
#include "loggerhome.h"
#include "shared/settingsprovider.h"

#include <QStandardPaths>
#include <QTemporaryDir>

// The body of a tile test's main: the program's application object with its UI root over a
// temporary home, and settings of its own.
template <typename Test> int runTileTest(int argc, char **argv, const QString &name)
{
    // QStandardPaths test mode points standard locations at test folders, so the run leaves the
    // user's own data alone.
    QStandardPaths::setTestModeEnabled(true);
    const LoggerHome home;
    home.enter(name);
    // Audio output goes to fake speakers during the run; the audio backend is set to none once the
    // tests finish.
    TestSound::installFakeSpeakers();
    Application app(argc, argv);
    // Tests show, hide and close windows of their own, and closing the last one must not quit the
    // application.
    app.setQuitOnLastWindowClosed(false);
    // The UI root is built before any test makes a tile.
    app.ui();
    QTemporaryDir settingsDir;
    // Settings are kept in an ini file inside a temporary directory; the provider is parented to
    // app, which deletes it.
    new SettingsProvider(settingsDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat,
                         &app);
    Test test;
    const int result = QTest::qExec(&test, argc, argv);
    plat::audio::setBackend(nullptr);
    return result;
}
