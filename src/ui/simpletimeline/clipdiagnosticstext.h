#pragma once

#include <QSharedPointer>
#include <QString>

class DocClip;
class Document;

// The maintenance-mode report of a storyboard clip: identity, media, timing, transitions, the
// clips it owns and every other property. The clip tile's tooltip shows it; it only reads.
QString clipDiagnosticsText(Document *document, QSharedPointer<const DocClip> clip);
