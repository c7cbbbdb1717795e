/*
 * Tests the audio layer in two ways: against FakeBackend, which is fully driven by the test, and
 * against PulseBackend on a real sound server. The fake tests check device events, the clock in
 * 100 ns ticks, session volume and disconnects by stepping the fake by hand. The Pulse tests skip
 * when no server answers. Most of them work on a null sink of their own through DefaultStream and
 * PrivateSink, and they check what really plays by recording the sink's monitor with
 * MonitorRecorder. Two tests start a PrivateSoundServer and point the layer at it through
 * ServerEnvironment, so they can stop the server process with SIGSTOP. The listeners lock a mutex
 * because the Pulse backend's callbacks can arrive on another thread while the test polls them
 * with QTRY.
 */
#include "monitorrecorder.h"
#include "platform/audio/device.h"
#include "platform/audio/fakebackend.h"
#include "platform/audio/pulsebackend.h"
#include "tests/ui/player/privatesoundserver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QtMath>
#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace plat::audio;

namespace {

// Records every device event as "kind:id", in the order it arrives.
struct RecordingDeviceListener : DeviceListener
{
    void deviceAdded(const QString &id) override { push(QStringLiteral("added:") + id); }
    void deviceRemoved(const QString &id) override { push(QStringLiteral("removed:") + id); }
    void defaultDeviceChanged(const QString &id) override { push(QStringLiteral("default:") + id); }
    void push(const QString &e)
    {
        std::lock_guard<std::mutex> lock(m);
        events << e;
    }
    // Returns a copy and leaves the list unchanged, so each poll sees every event since the
    // listener was added.
    QStringList take()
    {
        std::lock_guard<std::mutex> lock(m);
        return events;
    }
    std::mutex m;
    QStringList events;
};

struct RecordingSessionListener : SessionListener
{
    void volumeChanged(float v, bool mute, const QUuid &ctx) override
    {
        std::lock_guard<std::mutex> lock(m);
        changes.push_back({v, mute, ctx});
    }
    void sessionDisconnected(DisconnectReason r) override
    {
        std::lock_guard<std::mutex> lock(m);
        // Stored as int so that whole vectors can be compared with QCOMPARE.
        reasons.push_back(int(r));
    }
    struct Change
    {
        float v;
        bool mute;
        QUuid ctx;
    };
    std::vector<Change> snapshot()
    {
        std::lock_guard<std::mutex> lock(m);
        return changes;
    }
    std::vector<int> disconnects()
    {
        std::lock_guard<std::mutex> lock(m);
        return reasons;
    }
    std::mutex m;
    std::vector<Change> changes;
    std::vector<int> reasons;
};

// Interleaved 32-bit float frames with the same sample on every channel. For example, 480 frames
// of stereo take 480 × 2 × 4 = 3840 bytes.
QByteArray sineFloat(int rate, int channels, double freq, double amp, int frames)
{
    QByteArray out(frames * channels * 4, '\0');
    auto *f = reinterpret_cast<float *>(out.data());
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            f[i * channels + c] = float(amp * std::sin(2 * M_PI * freq * i / rate));
    return out;
}

bool pactl(const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    // Unlike the recorder's helper, this one leaves the output untrimmed, so callers trim the
    // module index themselves.
    if (!p.waitForFinished(10000))
        return false;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode() == 0;
}

// The server's indexes of the streams on the sink of that name.
QStringList sinkInputsOf(const QString &sinkName)
{
    QString sinks;
    QString inputs;
    if (!pactl({"list", "short", "sinks"}, &sinks) ||
        !pactl({"list", "short", "sink-inputs"}, &inputs))
        return {};
    // "list short" prints tab-separated columns: for sinks an index then a name, and for sink
    // inputs an index then the index of their sink.
    QString sinkIndex;
    for (const QString &line : sinks.split('\n', Qt::SkipEmptyParts)) {
        if (line.section('\t', 1, 1) == sinkName)
            sinkIndex = line.section('\t', 0, 0);
    }
    QStringList ours;
    for (const QString &line : inputs.split('\n', Qt::SkipEmptyParts)) {
        if (line.section('\t', 1, 1) == sinkIndex)
            ours << line.section('\t', 0, 0);
    }
    return ours;
}

// A stream on a sink of the test's own on the real server; open() is false without a server.
struct DefaultStream
{
    // Returns false only when no server answers. If the private sink fails to load, it returns
    // true with result kNotFound, which the tests' QCOMPARE on result then reports.
    bool open()
    {
        backend = std::make_shared<PulseBackend>();
        if (!backend->isConnected())
            return false;
        sink = std::make_unique<PrivateSink>();
        id = sink->name();
        result = sink->isLoaded() ? backend->openStream(id, &stream) : plat::kNotFound;
        return true;
    }
    // The stream is released first, then the backend, then the private sink, so the stream closes
    // before its sink is unloaded.
    ~DefaultStream() { stream.reset(); }
    std::unique_ptr<PrivateSink> sink;
    std::shared_ptr<PulseBackend> backend;
    QString id;
    StreamPtr stream;
    plat::Result result = plat::kFail;
};

// Points the layer and the recorder at a private server for as long as it lives.
class ServerEnvironment
{
public:
    // Saves the current values so the destructor can put them back.
    explicit ServerEnvironment(const PrivateSoundServer &server)
        : m_server(qgetenv("PULSE_SERVER")), m_cookie(qgetenv("PULSE_COOKIE"))
    {
        qputenv("PULSE_SERVER", server.address().toUtf8());
        qputenv("PULSE_COOKIE", server.cookiePath().toUtf8());
    }
    ~ServerEnvironment()
    {
        for (const auto &[name, value] :
             {std::make_pair("PULSE_SERVER", m_server), std::make_pair("PULSE_COOKIE", m_cookie)}) {
            // An empty saved value is treated as unset, and the variable is removed rather than
            // set to nothing.
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    ServerEnvironment(const ServerEnvironment &) = delete;
    ServerEnvironment &operator=(const ServerEnvironment &) = delete;

private:
    QByteArray m_server;
    QByteArray m_cookie;
};

} // namespace

class tst_AudioLayer : public QObject
{
    Q_OBJECT

private slots:
    void fakeDevices();
    void fakeClock_data();
    void fakeClock();
    void fakeVolume();
    void fakeDisconnect();

    void pulseNoServer();
    void pulseBusyServer();
    void pulseDevicesAndEvents();
    void pulsePlaysTone();
    void pulseVolumeAndMute();
    void pulseOutsideVolumeChange();
    void pulseVolumeBurst_data();
    void pulseVolumeBurst();
    void pulseClock();
    void pulseStreamOutlastsStalledServer();

private:
    // Null when no server answers, which the callers turn into a skip.
    std::shared_ptr<PulseBackend> pulse()
    {
        auto b = std::make_shared<PulseBackend>();
        if (!b->isConnected())
            return nullptr;
        return b;
    }
};

void tst_AudioLayer::fakeDevices()
{
    auto fake = std::make_shared<FakeBackend>();
    RecordingDeviceListener l;
    fake->addListener(&l);
    fake->addDevice(QStringLiteral("a"), QStringLiteral("Speakers"));
    fake->addDevice(QStringLiteral("b"), QStringLiteral("Headphones"));
    fake->setDefaultDevice(QStringLiteral("b"));
    fake->setDefaultDevice(QStringLiteral("b")); // no change, no event
    fake->removeDevice(QStringLiteral("a"));
    // Events come in the order the calls were made, and the repeated default is reported only
    // once.
    QCOMPARE(l.take(), QStringList({"added:a", "added:b", "default:b", "removed:a"}));
    QVector<DeviceInfo> list;
    QCOMPARE(fake->devices(&list), plat::kOk);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].name, QStringLiteral("Headphones"));
    QString id;
    QCOMPARE(fake->defaultDevice(&id), plat::kOk);
    QCOMPARE(id, QStringLiteral("b"));
    QCOMPARE(fake->findDevice(QStringLiteral("a"), nullptr), plat::kNotFound);
    StreamPtr s;
    QCOMPARE(fake->openStream(QStringLiteral("a"), &s), plat::kNotFound);
    fake->removeListener(&l);
}

void tst_AudioLayer::fakeClock_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("advance");
    QTest::addColumn<qint64>("expected");
    // Times are in 100 ns ticks: 10000000 ticks is 1 s.
    QTest::newRow("48k, 1 s") << 48000 << qint64(10000000) << qint64(10000000);
    QTest::newRow("44.1k, 10 ms") << 44100 << qint64(100000) << qint64(100000);
    // 1 ms at 44.1 kHz is 44.1 frames: the clock counts whole frames played.
    QTest::newRow("44.1k, 1 ms") << 44100 << qint64(10000) << qint64(44 * 10000000LL / 44100);
}

void tst_AudioLayer::fakeClock()
{
    QFETCH(int, rate);
    QFETCH(qint64, advance);
    QFETCH(qint64, expected);
    auto fake = std::make_shared<FakeBackend>();
    StreamFormat f;
    f.sampleRate = rate;
    fake->addDevice(QStringLiteral("d"), QStringLiteral("D"), f);
    Device dev(fake, QStringLiteral("d"));
    StreamPtr s;
    QCOMPARE(dev.openStream(&s), plat::kOk);
    qint64 t = -1;
    fake->advance(advance); // paused: nothing plays
    QCOMPARE(s->time(&t), plat::kOk);
    QCOMPARE(t, 0);
    // One second of stereo tone, more than any row advances.
    const QByteArray tone = sineFloat(rate, 2, 1000, 0.5, rate);
    QCOMPARE(s->write(tone.constData(), tone.size()), plat::kOk);
    QCOMPARE(s->queuedBytes(), tone.size());
    QCOMPARE(s->start(), plat::kOk);
    QCOMPARE(s->queuedBytes(), 0); // start drops what was queued
    QCOMPARE(s->write(tone.constData(), tone.size()), plat::kOk);
    fake->advance(advance);
    QCOMPARE(s->time(&t), plat::kOk);
    QCOMPARE(t, expected);
    QCOMPARE(s->pause(), plat::kOk);
    fake->advance(advance);
    qint64 t2 = -1;
    s->time(&t2);
    // While paused the clock stays where it stopped.
    QCOMPARE(t2, t);
    const QByteArray played = fake->played(QStringLiteral("d"));
    // What played is the start of the second write, in order, with nothing from the write that
    // start dropped.
    QCOMPARE(played, tone.left(played.size()));
}

void tst_AudioLayer::fakeVolume()
{
    auto fake = std::make_shared<FakeBackend>();
    fake->addDevice(QStringLiteral("d"), QStringLiteral("D"));
    Device dev(fake, QStringLiteral("d"));
    SessionPtr session = dev.session();
    QVERIFY(session);
    QCOMPARE(dev.session(), session); // one session per device
    RecordingSessionListener l;
    session->addListener(&l);
    const QUuid own = QUuid::createUuid();
    session->setVolume(0.25f, own);
    fake->changeVolumeOutside(QStringLiteral("d"), 0.5f, true);
    const auto changes = l.snapshot();
    // Our own change is reported with our context. The change from outside is reported with a null
    // context.
    QCOMPARE(int(changes.size()), 2);
    QCOMPARE(changes[0].ctx, own);
    QVERIFY(changes[1].ctx.isNull());
    float v = 0;
    bool m = false;
    session->volume(&v);
    session->mute(&m);
    QCOMPARE(v, 0.5f);
    QVERIFY(m);
    // What plays follows the session: muted plays silence.
    StreamPtr s;
    QCOMPARE(dev.openStream(&s), plat::kOk);
    s->start();
    const QByteArray tone = sineFloat(48000, 2, 1000, 0.5, 480);
    s->write(tone.constData(), tone.size());
    fake->advance(100000);
    // 480 frames is 10 ms, the same as the 100000-tick advance, so the whole tone played, as
    // zeros.
    QCOMPARE(fake->played(QStringLiteral("d")), QByteArray(tone.size(), '\0'));
    session->removeListener(&l);
}

void tst_AudioLayer::fakeDisconnect()
{
    auto fake = std::make_shared<FakeBackend>();
    fake->addDevice(QStringLiteral("d"), QStringLiteral("D"));
    Device dev(fake, QStringLiteral("d"));
    StreamPtr s;
    QCOMPARE(dev.openStream(&s), plat::kOk);
    SessionPtr session = dev.session();
    RecordingSessionListener l;
    session->addListener(&l);
    fake->removeDevice(QStringLiteral("d"));
    fake->disconnectSession(QStringLiteral("d"), DisconnectReason::FormatChanged);
    // FormatChanged arrives as its integer value 0. Only one disconnect is reported, even though
    // the device was removed first.
    QCOMPARE(l.disconnects(), std::vector<int>({0}));
    // After the disconnect, writing reports kFalse and setting the volume reports kFail.
    QCOMPARE(s->write("abcdefgh", 8), plat::kFalse);
    QCOMPARE(session->setVolume(0.1f, QUuid()), plat::kFail);
    session->removeListener(&l);
}

void tst_AudioLayer::pulseNoServer()
{
    // A server address nobody answers on: no devices, no default, nothing opens.
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/vve-no-server");
    auto b = std::make_shared<PulseBackend>();
    // Filled in advance so the test proves that devices() empties the list, not just that it
    // leaves it alone.
    QVector<DeviceInfo> list{{"x", "y"}};
    QCOMPARE(b->devices(&list), plat::kOk);
    QVERIFY(list.isEmpty());
    QString id;
    QCOMPARE(b->defaultDevice(&id), plat::kNotFound);
    StreamPtr s;
    QCOMPARE(b->openStream(QStringLiteral("any"), &s), plat::kNotFound);
    QVERIFY(!b->session(QStringLiteral("any")));
    // Puts back the caller's server address, or removes the variable if it had none.
    if (saved.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
}

namespace {

// Atomic, because the message handler can run on the thread that tries to connect while the test
// thread reads the count.
std::atomic<int> g_busyLines{0};
QtMessageHandler g_previousHandler = nullptr;

// Counts the layer's busy-server messages and still passes every message on to the handler that
// was there before.
void countBusyLines(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QLatin1String("sound server busy")))
        ++g_busyLines;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

} // namespace

// A server too busy to take new connections for a while, as on a loaded machine: its short queue
// of connections waiting to be taken is full, and the library reports the next one as refused,
// just as for a server that is not there. The layer waits while the server listens, and is
// connected once the server takes connections again.
void tst_AudioLayer::pulseBusyServer()
{
    PrivateSoundServer server;
    QString error;
    if (!server.start(&error))
        QSKIP(qPrintable(error));
    const ServerEnvironment env(server);

    // Stopped, the server takes no connection: the ones made now fill its queue.
    QCOMPARE(::kill(pid_t(server.pid()), SIGSTOP), 0);
    std::vector<int> queued;
    // On every way out, including a failed check, this resumes the server and closes the sockets
    // that filled its queue.
    const auto resume = [&](void *) {
        ::kill(pid_t(server.pid()), SIGCONT);
        for (int fd : queued)
            ::close(fd);
    };
    // `this` is only a non-null pointer, there so the deleter runs when the guard goes out of
    // scope.
    std::unique_ptr<void, decltype(resume)> resumeGuard(this, resume);
    const QByteArray path = QFile::encodeName(server.socketPath());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path has a fixed size. The address was zeroed, so a shorter path stays null-terminated.
    QVERIFY(size_t(path.size()) < sizeof(addr.sun_path));
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    bool full = false;
    // A non-blocking connect to a Unix socket whose queue is full fails with EAGAIN. The loop
    // stops there, or after 256 connections.
    while (!full && queued.size() < 256) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        QVERIFY(fd >= 0);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) == 0) {
            queued.push_back(fd);
            continue;
        }
        const int e = errno;
        ::close(fd);
        QVERIFY2(e == EAGAIN, qPrintable(QString::fromLocal8Bit(strerror(e))));
        full = true;
    }
    QVERIFY2(full, "the stopped server's queue filled up");

    g_busyLines = 0;
    g_previousHandler = qInstallMessageHandler(countBusyLines);
    auto b = std::make_shared<PulseBackend>();
    std::atomic<bool> done{false};
    bool connected = false;
    // isConnected blocks while the layer waits for the server, so it runs on its own thread and
    // the test can watch the attempt.
    std::thread attempt([&] {
        connected = b->isConnected();
        done = true;
    });
    // Resumes the server, waits for the attempt to finish, and puts back the message handler.
    // Resuming comes first, or the join could wait forever.
    const auto join = [&](void *) {
        ::kill(pid_t(server.pid()), SIGCONT);
        attempt.join();
        qInstallMessageHandler(g_previousHandler);
    };
    std::unique_ptr<void, decltype(join)> joinGuard(this, join);
    // Waits until the layer has reported the server as busy, or has finished.
    QTRY_VERIFY2_WITH_TIMEOUT(g_busyLines > 0 || done,
                              "the layer's first attempt on the busy server",
                              TestWaits::kCeilingMs);
    // Finishing before any busy message would mean the layer stopped trying while the server still
    // listened.
    QVERIFY2(!done, "the layer gave up on a server that listens");
    // Resuming here lets the attempt connect. The join makes `connected` safe to read.
    joinGuard.reset();
    QVERIFY(connected);
    QString id;
    QCOMPARE(b->defaultDevice(&id), plat::kOk);
    // "vve_null" is the private server's sink, and the server names it as its default.
    QCOMPARE(id, QStringLiteral("vve_null"));
    StreamPtr s;
    QCOMPARE(b->openStream(id, &s), plat::kOk);
}

void tst_AudioLayer::pulseDevicesAndEvents()
{
    auto b = pulse();
    if (!b)
        QSKIP("no PulseAudio server");
    RecordingDeviceListener l;
    b->addListener(&l);
    const QString name =
        QStringLiteral("vve_test_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    QString module;
    QVERIFY(pactl({"load-module", "module-null-sink", "sink_name=" + name}, &module));
    // load-module prints the module index followed by a newline.
    module = module.trimmed();
    // Unloaded on every way out, also when a check fails first.
    const auto unload = [](QString *m) {
        if (!m->isEmpty())
            pactl({"unload-module", *m});
    };
    // The guard unloads the sink on every way out. Clearing `module` turns the guard off.
    std::unique_ptr<QString, decltype(unload)> guard(&module, unload);
    // Device events arrive asynchronously from the server, so they are polled.
    QTRY_VERIFY_WITH_TIMEOUT(l.take().contains("added:" + name), TestWaits::kCeilingMs);
    QVector<DeviceInfo> list;
    QCOMPARE(b->devices(&list), plat::kOk);
    QVERIFY(
        std::any_of(list.begin(), list.end(), [&](const DeviceInfo &d) { return d.id == name; }));
    QCOMPARE(b->findDevice(name, nullptr), plat::kOk);

    StreamPtr s;
    QCOMPARE(b->openStream(name, &s), plat::kOk);
    RecordingSessionListener sl;
    SessionPtr session = b->session(name);
    session->addListener(&sl);
    // Unloading while a stream and a session are open must remove the device and disconnect the
    // session.
    QVERIFY(pactl({"unload-module", module}));
    module.clear();
    QTRY_VERIFY_WITH_TIMEOUT(l.take().contains("removed:" + name), TestWaits::kCeilingMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(sl.disconnects().size()), 1, TestWaits::kCeilingMs);
    QCOMPARE(sl.disconnects().front(), int(DisconnectReason::DeviceRemoval));
    QCOMPARE(s->write("abcdefgh", 8), plat::kFalse);
    session->removeListener(&sl);
    b->removeListener(&l);
}

void tst_AudioLayer::pulsePlaysTone()
{
    {
        auto server = pulse();
        if (server) {
            QString def;
            QCOMPARE(server->defaultDevice(&def), plat::kOk); // the server names a default
        }
    }
    DefaultStream d;
    if (!d.open())
        QSKIP("no PulseAudio server");
    QCOMPARE(d.result, plat::kOk);
    const QString &id = d.id;
    StreamPtr &s = d.stream;
    const StreamFormat f = s->format();
    QVERIFY(f.isFloat);
    QCOMPARE(f.bitsPerSample, 32);
    // Each channel takes 4 bytes of float in a frame.
    QCOMPARE(f.blockAlign, 4 * f.channels);
    MonitorRecorder rec(id);
    QVERIFY2(rec.isOpen(), "cannot record the device's monitor");
    QCOMPARE(s->start(), plat::kOk);
    const QByteArray tone = sineFloat(f.sampleRate, f.channels, 1000, 0.5, f.sampleRate * 2);
    QCOMPARE(s->write(tone.constData(), tone.size()), plat::kOk);
    // Waiting until the tone is heard keeps the stream's start-up delay out of the one-second
    // recording.
    QVERIFY2(rec.waitForRms(0.01, 1.0), "the tone to reach the device's monitor");
    const QVector<float> heard = rec.record(1000);
    const MonitorRecorder::Level level =
        MonitorRecorder::levelOf(heard.constData(), heard.size(), MonitorRecorder::kRate);
    // Every block at the tone's level, without a gap; each one that breaks is named.
    const QStringList broken =
        MonitorRecorder::brokenBlocks(heard, [](const QVector<float> &block) {
            const double rms = MonitorRecorder::rmsOf(block);
            // A sine of amplitude 0.5 has an RMS of 0.5/√2 ≈ 0.354, so any block outside 0.3–0.4
            // counts as broken.
            return rms > 0.3 && rms < 0.4 ? QString() : QStringLiteral("RMS %1").arg(rms);
        });
    QVERIFY2(broken.size() <= MonitorRecorder::kBrokenBlocksAllowed,
             qPrintable(QStringLiteral("%1 over the whole second; broken blocks: %2")
                            .arg(level.rms)
                            .arg(broken.join(QStringLiteral("; ")))));
    QVERIFY2(qAbs(level.frequency - 1000.0) < 10, qPrintable(QString::number(level.frequency)));
}

void tst_AudioLayer::pulseVolumeAndMute()
{
    DefaultStream d;
    if (!d.open())
        QSKIP("no PulseAudio server");
    QCOMPARE(d.result, plat::kOk);
    auto &b = d.backend;
    const QString &id = d.id;
    StreamPtr &s = d.stream;
    const StreamFormat f = s->format();
    SessionPtr session = b->session(id);
    QVERIFY(session);
    const QUuid own = QUuid::createUuid();
    QCOMPARE(session->setVolume(0.5f, own), plat::kOk);
    MonitorRecorder rec(id);
    QVERIFY(rec.isOpen());
    s->start();
    const QByteArray tone = sineFloat(f.sampleRate, f.channels, 1000, 0.5, f.sampleRate * 4);
    s->write(tone.constData(), tone.size());
    // The session volume scales the amplitude directly: 0.354 × 0.5 ≈ 0.177, which lies inside
    // 0.15–0.2.
    const double half = rec.measure(600).rms;
    QVERIFY2(half > 0.15 && half < 0.2, qPrintable(QString::number(half)));
    QCOMPARE(session->setMute(true, own), plat::kOk);
    QVERIFY(rec.waitForRms(0, 0.001)); // what the device held before plays out first
    // Silence is expected, so there is no signal to wait for.
    const double muted = rec.measure(300, false).rms;
    QVERIFY2(muted < 0.001, qPrintable(QString::number(muted)));
    // The sink is private, so restoring the volume only leaves the session as it was.
    session->setMute(false, own);
    session->setVolume(1.f, own);
}

void tst_AudioLayer::pulseOutsideVolumeChange()
{
    DefaultStream d;
    if (!d.open())
        QSKIP("no PulseAudio server");
    QCOMPARE(d.result, plat::kOk);
    auto &b = d.backend;
    const QString &id = d.id;
    SessionPtr session = b->session(id);
    RecordingSessionListener l;
    session->addListener(&l);
    const QUuid own = QUuid::createUuid();
    session->setVolume(0.7f, own);
    // Our own change is reported once, with our context.
    QTRY_COMPARE_WITH_TIMEOUT(int(l.snapshot().size()), 1, TestWaits::kCeilingMs);
    QCOMPARE(l.snapshot()[0].ctx, own);

    // Find our stream's sink input and change it from outside.
    const QStringList ours = sinkInputsOf(id);
    QVERIFY(!ours.isEmpty());
    // pactl's 50% sets the stream on the server's cubic volume scale.
    for (const QString &idx : ours)
        pactl({"set-sink-input-volume", idx, "50%"});
    // Waits until the newest report has a null context, meaning the change from outside has
    // arrived.
    QTRY_VERIFY2_WITH_TIMEOUT(!l.snapshot().empty() && l.snapshot().back().ctx.isNull(),
                              "the change from outside reported", TestWaits::kCeilingMs);
    // The server sends its events in order: the echo of our own change came before the outside
    // one, and was not reported again.
    const auto changes = l.snapshot();
    QCOMPARE(changes.front().ctx, own);
    // Every report after the first came from outside and differs from 0.7. If the echo of our own
    // change had been reported again, it would show up here as 0.7.
    for (std::size_t i = 1; i < changes.size(); ++i)
        QVERIFY2(changes[i].ctx.isNull() && qAbs(changes[i].v - 0.7f) > 0.01f,
                 qPrintable(QStringLiteral("report %1 of %2: %3")
                                .arg(i)
                                .arg(changes.size())
                                .arg(changes[i].v)));
    float v = 0;
    session->volume(&v);
    QVERIFY2(qAbs(v - 0.125f) < 0.01f, qPrintable(QString::number(v))); // 50 % is cubic
    session->removeListener(&l);
    session->setVolume(1.f, own);
}

void tst_AudioLayer::pulseVolumeBurst_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Steps of 5 percent: 100 down to 50 is 11 calls per round, and 50 up to 90 is 9 calls.
    QTest::newRow("down") << 100 << 50;
    QTest::newRow("up") << 50 << 90;
}

// Levels set one right after another, as a fast wheel sets them: the server's answers about
// the earlier ones never take the session back to a level it has already left.
void tst_AudioLayer::pulseVolumeBurst()
{
    QFETCH(int, from);
    QFETCH(int, to);
    DefaultStream d;
    if (!d.open())
        QSKIP("no PulseAudio server");
    QCOMPARE(d.result, plat::kOk);
    SessionPtr session = d.backend->session(d.id);
    QVERIFY(session);
    const QStringList ours = sinkInputsOf(d.id);
    QVERIFY(!ours.isEmpty());
    RecordingSessionListener l;
    session->addListener(&l);
    const QUuid own = QUuid::createUuid();
    const int step = to > from ? 5 : -5;
    // Rounds, so that many answers cross the next steps on their way.
    for (int round = 0; round < 20; ++round) {
        // Stops at `to + step`, so `to` itself is the last level set in each round.
        for (int level = from; level != to + step; level += step)
            QCOMPARE(session->setVolume(float(level) / 100.f, own), plat::kOk);
    }
    float v = 0;
    session->volume(&v);
    // After the burst the session holds the last level set. For example, 0.9 rounds to 90.
    QCOMPARE(qRound(v * 100), to);

    // A question on the same connection comes back once the server has taken every step (the
    // device list is answered from what the layer keeps; a device is looked up on the server).
    QCOMPARE(d.backend->findDevice(d.id, nullptr), plat::kOk);
    // A change from outside after the burst: once it is told, every answer about the burst
    // has come before it.
    for (const QString &idx : ours)
        QVERIFY(pactl({"set-sink-input-volume", idx, "30%"}));
    const auto outside = [&] {
        QStringList told;
        for (const auto &change : l.snapshot()) {
            if (change.ctx.isNull())
                told << QString::number(double(change.v), 'f', 3);
        }
        return told;
    };
    // On the cubic scale 30% is 0.3³ = 0.027, formatted to three decimals.
    QTRY_VERIFY2_WITH_TIMEOUT(outside().contains(QStringLiteral("0.027")),
                              "the change from outside is told", TestWaits::kCeilingMs);
    // Only the change from outside is told, as its own level: 30 % is cubic.
    const QStringList told = outside();
    // There must be exactly one report from outside. Any burst level reported as coming from
    // outside would show up in this list.
    QVERIFY2(told == QStringList{QStringLiteral("0.027")},
             qPrintable(QStringLiteral("told from outside: ") + told.join(QStringLiteral(", "))));
    session->removeListener(&l);
    session->setVolume(1.f, own);
}

void tst_AudioLayer::pulseClock()
{
    DefaultStream d;
    if (!d.open())
        QSKIP("no PulseAudio server");
    QCOMPARE(d.result, plat::kOk);
    StreamPtr &s = d.stream;
    const StreamFormat f = s->format();
    // One second of a quiet 440 Hz tone, more than the 200 ms the test waits for.
    const QByteArray tone = sineFloat(f.sampleRate, f.channels, 440, 0.1, f.sampleRate);
    QCOMPARE(s->start(), plat::kOk);
    s->write(tone.constData(), tone.size());
    qint64 t = 0;
    // 2000000 ticks is 200 ms. The comma expression reads the time again on each poll.
    QTRY_VERIFY_WITH_TIMEOUT((s->time(&t), t > 2000000), TestWaits::kCeilingMs); // 200 ms played
    QCOMPARE(s->pause(), plat::kOk);
    qint64 a = 0, c = 0;
    s->time(&a);
    QTest::qWait(200);
    s->time(&c);
    // The clock holds still across 200 ms of pause.
    QCOMPARE(c, a);
    // A restart begins at 0 again.
    QCOMPARE(s->start(), plat::kOk);
    s->time(&t);
    // 500000 ticks is 50 ms, well short of the 200 ms played before the restart.
    QVERIFY2(t < 500000, qPrintable(QString::number(t)));
}

// A server that stops for 400 ms, as a busy machine's sound server does, plays on afterwards
// from what its stream holds: its device makes up the time in one go and finds the sound there,
// not a stream run dry.
void tst_AudioLayer::pulseStreamOutlastsStalledServer()
{
    PrivateSoundServer server;
    QString error;
    if (!server.start(&error))
        QSKIP(qPrintable(error));
    const ServerEnvironment env(server);
    auto b = std::make_shared<PulseBackend>();
    QVERIFY(b->isConnected());
    StreamPtr s;
    // The private server's null sink, the only sink it holds.
    QCOMPARE(b->openStream(QStringLiteral("vve_null"), &s), plat::kOk);
    const StreamFormat f = s->format();
    MonitorRecorder rec(QStringLiteral("vve_null"));
    QVERIFY2(rec.isOpen(), "cannot record the device's monitor");
    QCOMPARE(s->start(), plat::kOk);
    // More than the whole test plays: the stream takes from it as the server asks.
    const QByteArray tone = sineFloat(f.sampleRate, f.channels, 1000, 0.5, f.sampleRate * 6);
    QCOMPARE(s->write(tone.constData(), tone.size()), plat::kOk);
    QVERIFY2(rec.waitForRms(0.01, 1.0), "the tone to reach the device's monitor");
    QElapsedTimer stopped;
    stopped.start();
    // SIGSTOP freezes the whole server process, its device thread included.
    QCOMPARE(::kill(pid_t(server.pid()), SIGSTOP), 0);
    // The stall itself, not a wait for anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    QCOMPARE(::kill(pid_t(server.pid()), SIGCONT), 0);
    // The stall as it actually happened, which is at least the 400 ms slept. The failure message
    // shows it.
    const qint64 stall = stopped.elapsed();
    // What the device played from just before the stall to well after it, without a gap.
    const QVector<float> heard = rec.record(1200);
    const QStringList broken =
        MonitorRecorder::brokenBlocks(heard, [](const QVector<float> &block) {
            const double rms = MonitorRecorder::rmsOf(block);
            // The same window around the tone's RMS of 0.354 as in pulsePlaysTone.
            return rms > 0.3 && rms < 0.4 ? QString() : QStringLiteral("RMS %1").arg(rms);
        });
    QVERIFY2(broken.size() <= MonitorRecorder::kBrokenBlocksAllowed,
             qPrintable(QStringLiteral("after a stall of %1 ms; broken blocks: %2")
                            .arg(stall)
                            .arg(broken.join(QStringLiteral("; ")))));
}

// No GUI is needed: the test uses only the core event loop that QTRY and processEvents drive.
QTEST_GUILESS_MAIN(tst_AudioLayer)
#include "tst_audiolayer.moc"
