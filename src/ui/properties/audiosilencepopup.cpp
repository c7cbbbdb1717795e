/*
 * One shared popup edits a clip's silence length as minutes, seconds and milliseconds. showFor
 * binds it to a button, loads that button's length into the three spin boxes and places it below
 * the button. Every edit is summed back into milliseconds and sent at once as a change request
 * through the bound button. On hiding, the button is unbound and unchecked, and if anything was
 * edited, one more request with an empty value goes out for the same clip and key.
 */
#include "ui/properties/audiosilencepopup.h"

#include "core/time.h"
#include "ui/properties/audiosilencepopupbutton.h"
#include "ui/properties/propertypopups.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorspinbox.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVariant>
#include <algorithm>

namespace {

const char *const kSilenceContext = "MainWindow_Properties";
const QString kSilenceKey = QStringLiteral("AudioSilenceDurationHelper");
constexpr int kSilenceSpinBoxType = 29;
constexpr int kMaxMinutes = 60;
constexpr qint64 kMsecPerMinute = 60000;

} // namespace

// Built on first call. The QPointer lets a destroyed popup be built again on the next call.
AudioSilencePopup *AudioSilencePopup::instance()
{
    static QPointer<AudioSilencePopup> popup;
    if (!popup)
        popup = new AudioSilencePopup;
    return popup;
}

AudioSilencePopup::AudioSilencePopup() : VorPopupMenu(Qt::Vertical, PropertyPopups::popupParent())
{
    setObjectName(QStringLiteral("AudioSilencePopup"));
    PropertyPopups::setupMenu(this);
    setCloseOnItemClick(false);
    const VorStyle *style = VorStyle::instance();
    m_gap = style->metric(1008);

    auto *form = new QFormLayout;
    form->setContentsMargins(style->margins(1005));
    form->setHorizontalSpacing(style->metric(1009));
    form->setVerticalSpacing(style->metric(1009));
    contentLayout()->addLayout(form);

    struct Row
    {
        VorSpinBox **box;
        const char *name;
        int maximum;
        int step;
    };
    // Minutes start capped at kMaxMinutes, which showFor may raise. Milliseconds step by 33.
    const Row rows[] = {{&m_minutes, "MinutesBox", kMaxMinutes, 1},
                        {&m_seconds, "SecondsBox", 59, 1},
                        {&m_milliseconds, "MillisecondsBox", 999, 33}};
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = new QLabel(centralWidget());
        VorSpinBox *box = style->createSpinBox(kSilenceSpinBoxType, centralWidget());
        box->setObjectName(QString::fromLatin1(rows[i].name));
        box->setRange(0, rows[i].maximum);
        box->setSingleStep(rows[i].step);
        form->addRow(m_labels[i], box);
        // Each box's change goes to the same slot, which reads all three boxes, so the order of
        // edits does not matter. Enter in any box hides the popup, and that runs onHided.
        connect(box, &VorSpinBox::intValueChanged, this, &AudioSilencePopup::onValueChanged);
        connect(box, &VorSpinBox::enterPressed, this, &QWidget::hide);
        *rows[i].box = box;
    }
    translateUi();

    PropertyPopups::pausePlayerOnShow(this, Qt::QueuedConnection);
    connect(this, &VorWidget::hided, this, &AudioSilencePopup::onHided);
}

AudioSilencePopup::~AudioSilencePopup() = default;

void AudioSilencePopup::translateUi()
{
    VorPopupMenu::translateUi();
    m_labels[0]->setText(QCoreApplication::translate(kSilenceContext, "Minutes:"));
    m_labels[1]->setText(QCoreApplication::translate(kSilenceContext, "Seconds:"));
    m_labels[2]->setText(QCoreApplication::translate(kSilenceContext, "Milliseconds:"));
}

AudioSilencePopupButton *AudioSilencePopup::button() const
{
    return m_button.data();
}

void AudioSilencePopup::showFor(AudioSilencePopupButton *button)
{
    if (!button)
        return;
    // Switching to another button while shown hides first, so the previous button goes through
    // onHided before m_button is replaced.
    if (isVisible() && m_button != button)
        hide();
    m_button = button;

    // Split arithmetically: a time of day would turn an hour into nothing.
    const qint64 msec = std::max<qint64>(0, button->silenceLength().toMsec());
    // Example: 3,725,400 ms splits into 62 minutes, 5 seconds and 400 ms, and the minutes maximum
    // rises to 62.
    const qint64 minutes = msec / kMsecPerMinute;
    {
        // A silence of more than an hour still shows its whole length; the range follows the
        // value without a request.
        const QSignalBlocker blocker(m_minutes);
        m_minutes->setMaximum(int(std::max<qint64>(kMaxMinutes, minutes)));
        m_minutes->setValue(int(minutes));
    }
    VorSpinBox::setValueSilently(m_seconds, int(msec % kMsecPerMinute / 1000));
    VorSpinBox::setValueSilently(m_milliseconds, int(msec % 1000));
    // Loading values is not an edit, so hiding without a change sends no final request.
    m_changed = false;

    // Focus lands on minutes with its text selected, so typing replaces it; the other boxes are
    // left unselected.
    m_minutes->setFocus();
    m_minutes->selectAll();
    VorSpinBox::clearSelection(m_seconds);
    VorSpinBox::clearSelection(m_milliseconds);

    PropertyPopups::placeNear(this, button, Qt::BottomEdge, Qt::AlignHCenter, m_gap);
}

void AudioSilencePopup::onValueChanged()
{
    // If the button is gone, there is no clip to send to, so the popup closes instead.
    if (!m_button) {
        hide();
        return;
    }
    m_changed = true;
    // Rebuilt from all three boxes: 1 minute, 2 seconds and 300 ms give 62,300 ms.
    const qint64 msec =
        (qint64(m_minutes->value()) * 60 + m_seconds->value()) * 1000 + m_milliseconds->value();
    const QString clipUuid = m_button->clipUuid();
    emit m_button->changeClipPropertyRequest(clipUuid, kSilenceKey,
                                             QVariant::fromValue(Time::fromMsec(msec)));
}

void AudioSilencePopup::onHided()
{
    // Copies and clears the binding and the edit flag before touching the button, so anything that
    // reopens the popup from the request starts unbound and unedited.
    const bool changed = m_changed;
    m_changed = false;
    const QPointer<AudioSilencePopupButton> button = m_button;
    m_button.clear();
    if (!button)
        return;
    button->setCheckedNoSignal(false);
    if (changed)
        emit button->changeClipPropertyRequest(button->clipUuid(), kSilenceKey, QVariant());
}
