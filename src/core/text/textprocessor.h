#pragma once

#include "core/dxcore/effectbuilder.h"
#include "core/text/builtintexteffects.h"
#include "platform/common/result.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QString>

class DocClip;
class TextClipContext;
class TextRenderFactory;
class dxresource;
class simpleimagecache;

// Draws a caption of a raster preset over a frame: rasterises the clip's text (cached), uploads
// it, runs the preset's background, text and overlay passes and dissolves the result back into
// the frame during the outro. Used on one rendering thread per context.
class TextProcessor
{
public:
    TextProcessor();
    virtual ~TextProcessor();
    TextProcessor(const TextProcessor &) = delete;
    TextProcessor &operator=(const TextProcessor &) = delete;

    // `frame` is the frame composed so far (not changed). *out receives a new pool texture with
    // the caption laid on, or stays untouched when there is nothing to draw at this time. Negative
    // clip start or content start and a length <= 0 are taken from the clip.
    plat::Result renderTextClip(const QSharedPointer<const DocClip> &clip, TextClipContext *context,
                                gfx::ShaderResourceView *frame, dxresource **out, qint64 time,
                                qint64 clipStart, qint64 contentStart, qint64 length);

    void setTargetSize(const QSize &size);
    QSize targetSize() const { return m_targetSize; }
    void clearTextImages();
    // Forgets what was kept for the clip's pictures: its text images and the inputs its kept
    // layers were made for.
    void dropClip(const QString &clipUuid);

    // The cache key of a clip's rendered text: clip uuid, hex MD5 of the text, preset, position,
    // "_", size and the colour's name when a colour applies.
    static QString textCacheKey(const QString &clipUuid, const QString &html,
                                const QString &presetUuid, int position, float size,
                                const QColor &colour);
    // The part of the frame that the background and overlay passes work on, by text position.
    static QRectF textBandRect(int position, double l, double t, double r, double b);

    // Run one pass list (see the .cpp). In place over the texture in *slot ...
    plat::Result renderEffectEntries(TextClipContext *context, const QString &clipUuid,
                                     const QRectF &rect, qint64 time, bool intro,
                                     const QList<TextEffectEntry> &entries, float progress,
                                     dxresource **slot);
    // ... or reading `view` into a new texture in *out.
    plat::Result renderEffectEntriesFromView(TextClipContext *context, const QString &clipUuid,
                                             const QRectF &rect, qint64 time, bool intro,
                                             gfx::ShaderResourceView *view,
                                             const QList<TextEffectEntry> &entries, float progress,
                                             dxresource **out);

    // For tests.
    simpleimagecache *textImageCache() const { return m_textImages.data(); }
    simpleimagecache *textureImageCache() const { return m_textureImages.data(); }
    int textRectCount() const { return m_textRects.size(); }
    int presetEffectsCount() const { return m_presetEffects.size(); }
    bool hasKeptCaption(const QString &clipUuid) const
    {
        return m_captions.value(clipUuid).pictured;
    }

private:
    plat::Result runEntries(TextClipContext *context, const QString &clipUuid, const QRectF &rect,
                            qint64 time, bool intro, const QList<TextEffectEntry> &entries,
                            float progress, gfx::ShaderResourceView *view, dxresource **slot);
    QImage textureImage(const QString &path, bool *reloaded);
    plat::Result drawTextLayer(TextClipContext *context, const QString &uuid,
                               const QString &textKey, const QImage &image, const QRectF &textRect,
                               qint64 time, bool intro, const QList<TextEffectEntry> &entries,
                               float progress, dxresource **text);
    // What the text layer depends on: the text, the progress, the frame size and, for passes
    // that read the time, the time and phase.
    QString textLayerKey(const QString &textKey, float progress, bool intro, qint64 time,
                         const QList<TextEffectEntry> &entries) const;
    // What the finished caption depends on besides the frame under it.
    QString captionKey(const QString &textKey, float progress, float frameProgress, bool intro,
                       qint64 time, const TextPresetEffects &effects) const;

    struct KeptCaption
    {
        QString key;
        plat::Result result = plat::kOk;
        bool pictured = false; // the caption over the kept frame is kept too
    };
    // Keeps the frame the caption was drawn over, or, when it came again, the caption itself.
    void keepCaption(TextClipContext *context, const QString &uuid, const QString &captionKey,
                     bool sameInputs, gfx::ShaderResourceView *frame, dxresource *caption,
                     plat::Result result);

    effectBuilder m_builder;
    QSharedPointer<simpleimagecache> m_textImages;
    QSharedPointer<simpleimagecache> m_textureImages;
    QHash<QString, QRect> m_textRects;
    QSharedPointer<TextRenderFactory> m_renderFactory;
    QSize m_targetSize;
    QHash<QString, QSharedPointer<TextPresetEffects>> m_presetEffects;
    QHash<QString, QString> m_textKeys;      // of the kept upload, by clip uuid
    QHash<QString, QString> m_textLayerKeys; // by clip uuid
    QHash<QString, KeptCaption> m_captions;  // by clip uuid
};
