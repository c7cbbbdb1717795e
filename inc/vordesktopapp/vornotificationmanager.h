#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Small desktop notifications of the program's own: frameless always-on-top windows with a
// title, a text that may hold links and a close button, stacked upward from the bottom-right
// corner of the primary screen's work area. They slide in, hide after a time unless hovered,
// and may run a callback when clicked. GUI thread only.
class VorNotificationManager : public QObject
{
    Q_OBJECT

public:
    explicit VorNotificationManager(QObject *parent = nullptr);
    ~VorNotificationManager() override;

    // Shows a new notification and returns its id; a duration of 0 or less is the default.
    // The title is plain text; the text is rich text (it may hold links), so names and titles
    // composed into it go through VorLabel::plainToHtml.
    int showNotification(const QString &title, const QString &text, int durationSeconds = 0);
    // Run when the notification is clicked (then it hides); unknown ids do nothing.
    void setClickCallback(int id, std::function<void()> callback);

    // The user's notification time in ms (5000 unless the user's store says otherwise), read
    // once per process.
    static int defaultDurationMs();
    // The manager of the running application's UI registry; null without one.
    static VorNotificationManager *instance();

    bool eventFilter(QObject *object, QEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
