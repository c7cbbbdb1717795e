#pragma once

#include "core/dxcore/dxengine.h"
#include "core/dxcore/dximagerender.h"
#include "core/dxcore/dxresource.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/effects/libraryeffects.h"
#include "core/videoplayinfo.h"
#include "core/videoprocessor.h"
#include "core/videoprocessorcontext.h"
#include "platform/gfx/texture.h"
#include "testfixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <cstring>
#include <memory>

namespace comptest {

// The texture's pixels, row 0 at the top.
inline QImage pixels(dxresource *t)
{
    if (!t)
        return {};
    QImage img(t->width(), t->height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(img.scanLine(y), t->texture()->row(y), std::size_t(img.width()) * 4);
    return img;
}

// The frame number of the frame-numbered fixture from a pixel (Y = 16 + 3N, full-range gray).
inline int frameNumber(QRgb c)
{
    const double y = qGreen(c) * 219.0 / 255.0 + 16.0;
    return qRound((y - 16.0) / 3.0);
}

inline std::unique_ptr<VideoProcessorContext>
makeContext(QSize size = QSize(64, 64),
            VideoProcessorContext::ContextType type = VideoProcessorContext::Play)
{
    setUpLibraryEffects();
    auto context = std::make_unique<VideoProcessorContext>();
    if (plat::failed(context->init(size, type)))
        return nullptr;
    return context;
}

// Composes the position and returns the frame's pixels (null image when nothing was drawn).
inline QImage compose(VideoProcessorContext *context, Document *doc, qint64 position,
                      plat::Result *result = nullptr)
{
    context->document = doc;
    VideoPlayInfo info;
    info.position = position;
    info.buildForVideo(doc, nullptr, false);
    dxresource *frame = nullptr;
    const plat::Result r = videoprocessor::composeFrame(info, context, &frame);
    if (result)
        *result = r;
    QImage image = pixels(frame);
    if (frame)
        frame->release();
    return image;
}

// Waits on events, never on time: the condition is polled while events are processed, up to a
// generous ceiling.
template <class Pred> bool waitFor(Pred pred, int ceilingMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ceilingMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// The frame-numbered fixture, with the transition value type known to QVariant.
inline QString framecountFixture()
{
    qRegisterMetaType<TransitionInfo>("TransitionInfo");
    return TestFixtures::path(QStringLiteral("framecount.mp4"));
}

} // namespace comptest
