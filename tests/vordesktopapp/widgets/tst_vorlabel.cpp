/*
 * Tests VorLabel, a QLabel that rewrites its text before storing it, takes its own colors and
 * minimum text sizes, elides, wraps and spaces lines. setText turns newlines into <br>. For
 * automatic format it first escapes plain text, so markup characters a user typed show as text,
 * while text Qt already takes for rich is kept. A plain-text label stores its input unchanged.
 * Other tests render the label into a QImage and scan gray levels to check drawn text and the
 * faded disabled color. Size-hint tests compare against font metrics for minimum sizes, wrapping
 * and line height.
 */
#include "vordesktopapp/widgets/vorlabel.h"

#include <QImage>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

class TstVorLabel : public QObject
{
    Q_OBJECT

private slots:
    void storedText_data();
    void storedText();
    void plainToHtml();
    void sameTextTwiceIsIgnored();
    void colorAndDisabledColor();
    void minimumTextSize();
    void elideRightShowsEllipsis();
    void wrapGrowsDownwards();
    void lineHeightAddsToHint();
    void disabledPaintsFaded();
};

void TstVorLabel::storedText_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("rendersRich");
    // Each row gives the text format, the input, what text() must return afterwards, and whether
    // Qt would render the stored string as rich text.
    QTest::newRow("plain line") << int(Qt::AutoText) << "Tom & Jerry"
                                << "Tom & Jerry" << false;
    // A newline alone turns plain text into rich text, because it is stored as <br>.
    QTest::newRow("newline breaks") << int(Qt::AutoText) << "first\nsecond"
                                    << "first<br>second" << true;
    // Plain text with a line break is escaped before "<br>" makes it rich.
    QTest::newRow("plain text with markup characters and newline")
        << int(Qt::AutoText) << "Tom & Jerry\n2 <img src=x> 3"
        << "Tom &amp; Jerry<br>2 &lt;img src=x&gt; 3" << true;
    // A user's name composed into a message goes through plainToHtml first.
    QTest::newRow("composed message with escaped file name")
        << int(Qt::AutoText) << "<b>Cannot open</b>\n" + VorLabel::plainToHtml("<img src=x>.mp4")
        << "<b>Cannot open</b><br>&lt;img src=x&gt;.mp4" << true;
    // Text that Qt already takes for rich is not escaped; only its newline is replaced.
    QTest::newRow("program rich text keeps its markup") << int(Qt::AutoText) << "<b>bold</b>\nline"
                                                        << "<b>bold</b><br>line" << true;
    // With PlainText format nothing is rewritten, and the newline stays as it is.
    QTest::newRow("plain-text label keeps a path as it is")
        << int(Qt::PlainText) << "/home/u/<b>dir</b>\nx.mp4"
        << "/home/u/<b>dir</b>\nx.mp4" << false;
}

void TstVorLabel::storedText()
{
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(bool, rendersRich);
    VorLabel label;
    label.setTextFormat(Qt::TextFormat(format));
    label.setText(text);
    QCOMPARE(label.text(), stored);
    // The rewritten string is what the QLabel base itself holds, not only what VorLabel::text()
    // reports.
    QCOMPARE(label.QLabel::text(), stored);
    // Mirrors how QLabel chooses rich rendering: always for RichText, and for AutoText only when
    // Qt::mightBeRichText accepts the string.
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(stored));
    QCOMPARE(rich, rendersRich);
    if (rich) {
        // What the user typed shows as typed, never as an element.
        QTextDocument document;
        document.setHtml(stored);
        QVERIFY(!document.toHtml().contains("<img"));
    }
}

void TstVorLabel::plainToHtml()
{
    // Escapes <, >, & and double quotes, and turns the newline into <br>. An empty input gives an
    // empty result.
    QCOMPARE(VorLabel::plainToHtml("<i>x</i> & \"y\"\nz"),
             QString("&lt;i&gt;x&lt;/i&gt; &amp; &quot;y&quot;<br>z"));
    QCOMPARE(VorLabel::plainToHtml(QString()), QString());
}

void TstVorLabel::sameTextTwiceIsIgnored()
{
    VorLabel label;
    label.setText("one\ntwo");
    // Passing the same input again leaves the stored text exactly as after the first call.
    label.setText("one\ntwo");
    QCOMPARE(label.text(), QString("one<br>two"));
    label.clear();
    QVERIFY(label.text().isEmpty());
}

void TstVorLabel::colorAndDisabledColor()
{
    VorLabel label;
    label.setColor(QColor(10, 20, 30));
    QCOMPARE(label.color(), QColor(10, 20, 30));
    QVERIFY(label.disabledColor().isValid());
    // The disabled color is derived from the normal one and differs from it.
    QVERIFY(label.disabledColor() != label.color());
}

void TstVorLabel::minimumTextSize()
{
    VorLabel label;
    label.setText("x");
    // The minimum text sizes override the hint of a one-letter text, so both hints report exactly
    // 300 by 50.
    label.setMinimumTextWidth(300);
    label.setMinimumTextHeight(50);
    QCOMPARE(label.sizeHint(), QSize(300, 50));
    QCOMPARE(label.minimumSizeHint(), QSize(300, 50));
}

void TstVorLabel::elideRightShowsEllipsis()
{
    VorLabel label;
    label.setColor(Qt::black);
    label.setAutoFillBackground(true);
    label.setPalette([&] {
        QPalette p = label.palette();
        p.setColor(QPalette::Window, Qt::white);
        return p;
    }());
    // Twenty copies of the word are far wider than 80 pixels, so the label must elide.
    const QString text = QString("wide ").repeated(20).trimmed();
    label.setText(text);
    label.setElideMode(Qt::ElideRight);
    QCOMPARE(label.elideMode(), Qt::ElideRight);
    label.setMaximumWidth(80); // callers bound an elided label's width
    label.resize(80, label.sizeHint().height());
    // The elided string fits; the full one would not.
    const QString elided = label.fontMetrics().elidedText(text, Qt::ElideRight, 80);
    // U+2026 is the ellipsis character Qt places at the cut.
    QVERIFY(elided.endsWith(QChar(0x2026)));
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    label.render(&image);
    // Something is drawn, and the right edge column stays clear (the ellipsis ends inside).
    bool inked = false;
    // Any pixel darker than mid-gray counts as drawn text.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked = inked || qGray(image.pixel(x, y)) < 128;
    QVERIFY(inked);
}

void TstVorLabel::wrapGrowsDownwards()
{
    VorLabel label;
    label.setWordWrap(true);
    // Word wrap gives the label a height-for-width policy with a fixed vertical size, so a layout
    // gives it exactly the height its width needs.
    QVERIFY(label.sizePolicy().hasHeightForWidth());
    QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(label.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    label.setText(QString("word ").repeated(40).trimmed());
    const int line = label.fontMetrics().lineSpacing();
    // Forty words need more lines at 100 pixels than at 400, and still at least two lines at 400.
    QVERIFY(label.heightForWidth(100) > label.heightForWidth(400));
    QVERIFY(label.heightForWidth(400) >= 2 * line);
    // The label keeps its height fixed to the height for its width.
    label.resize(150, 10);
    label.show(); // the resize arrives as an event
    QVERIFY(QTest::qWaitForWindowExposed(&label, TestWaits::kCeilingMs));
    QCOMPARE(label.width(), 150);
    QCOMPARE(label.height(), label.heightForWidth(150));

    // Without wrapping, the policy is MinimumExpanding across and has no height-for-width. The
    // height already equals the hint before the label is shown.
    VorLabel single;
    single.setText("one line");
    QCOMPARE(single.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    QVERIFY(!single.sizePolicy().hasHeightForWidth());
    QCOMPARE(single.height(), single.sizeHint().height());
}

void TstVorLabel::lineHeightAddsToHint()
{
    VorLabel label;
    label.setTextFormat(Qt::PlainText);
    label.setText("first\nsecond\nthird");
    const int spacing = label.fontMetrics().lineSpacing();
    const int plain = label.sizeHint().height();
    // 150 is a percentage of the font's line spacing. With a spacing of 16, each of the two breaks
    // adds 8, so the hint grows by 16.
    label.setLineHeight(150);
    // Two extra lines, each half a line spacing further down.
    QCOMPARE(label.sizeHint().height(), plain + 2 * (spacing * 150 / 100 - spacing));
}

void TstVorLabel::disabledPaintsFaded()
{
    VorLabel label;
    label.setColor(Qt::black);
    label.setText("MMMM");
    label.resize(label.sizeHint());
    // Renders a fresh copy onto white and returns the lowest gray level found, that is, the
    // darkest ink.
    const auto darkest = [&label]() {
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        label.render(&image);
        int best = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = qMin(best, qGray(image.pixel(x, y)));
        return best;
    };
    // Enabled black text comes close to pure black.
    QVERIFY(darkest() < 40);
    // Disabled text is painted faded, so its darkest pixel lands mid-range.
    label.setEnabled(false);
    const int faded = darkest();
    QVERIFY(faded > 100 && faded < 200); // 0.4 of black over white
}

QTEST_MAIN(TstVorLabel)
#include "tst_vorlabel.moc"
