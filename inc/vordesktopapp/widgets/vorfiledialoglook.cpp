#include "vordesktopapp/widgets/vorfiledialoglook.h"

#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRect>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

namespace {

// Qt's own dialog opens at about 630x420, where a folder of clips shows a handful of names.
constexpr int kPreferredWidth = 960;
constexpr int kPreferredHeight = 640;
constexpr double kMaxShareOfScreen = 0.9;

} // namespace

VorFileDialogLook::VorFileDialogLook(QObject *parent) : QObject(parent)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

VorFileDialogLook::~VorFileDialogLook() = default;

QPalette VorFileDialogLook::palette()
{
    const VorStyle *style = VorStyle::instance();
    if (!style)
        return QApplication::palette();
    const QColor window = style->color(5);
    const QColor text = style->textColor();
    const QColor accent = style->color(0);
    const bool dark = !VorPainting::isLight(window);
    const QColor base = dark ? window.darker(135) : style->color(9);
    const QColor button = dark ? window.lighter(135) : window.darker(106);
    QPalette palette(button, window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, dark ? base.lighter(115) : base.darker(104));
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, style->textColorFor(accent));
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::LinkVisited, accent.darker(120));
    const QColor muted = VorPainting::translucent(text, window);
    palette.setColor(QPalette::PlaceholderText, muted);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, button);
    return palette;
}

QSize VorFileDialogLook::sizeFor(const QRect &availableArea)
{
    QSize size(kPreferredWidth, kPreferredHeight);
    if (availableArea.isEmpty())
        return size;
    return size.boundedTo(availableArea.size() * kMaxShareOfScreen);
}

void VorFileDialogLook::apply(QFileDialog *dialog)
{
    if (!dialog)
        return;
    dialog->setPalette(palette());
    QWidget *anchor = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen *screen = anchor ? anchor->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Qt centred the smaller dialog already: the larger one is centred again, over its parent
    // where there is one, and kept on the screen.
    QRect r(QPoint(), sizeFor(area).expandedTo(dialog->minimumSizeHint()));
    r.moveCenter(anchor ? anchor->geometry().center() : area.center());
    if (!area.isEmpty()) {
        r.moveRight(qMin(r.right(), area.right()));
        r.moveBottom(qMin(r.bottom(), area.bottom()));
        r.moveLeft(qMax(r.left(), area.left()));
        r.moveTop(qMax(r.top(), area.top()));
    }
    dialog->setGeometry(r);

    // The room goes where names are read: the places list shows whole folder names and the
    // date column whole dates, instead of Qt's narrow defaults.
    if (auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
        splitter && splitter->count() == 2)
        splitter->setSizes({r.width() / 5, r.width() - r.width() / 5});
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QString sample = dialog->locale().toString(
            QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
        const int dateColumn = 3;
        details->header()->resizeSection(
            dateColumn, details->fontMetrics().horizontalAdvance(sample + QStringLiteral("MMMM")));
    }
}

bool VorFileDialogLook::eventFilter(QObject *watched, QEvent *event)
{
    // Show comes before the window is mapped, after Qt has sized and placed it by its layout;
    // a dialog left to the desktop's chooser is never shown as a widget.
    if (event->type() == QEvent::Show) {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (dialog && dialog->isWindow())
            apply(dialog);
    }
    return QObject::eventFilter(watched, event);
}
