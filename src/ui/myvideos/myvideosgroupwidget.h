#pragma once

#include <QDate>
#include <QWidget>
#include <memory>

class MyVideosClipWidget;

// The cards of one local calendar day under a title ("Today", "Yesterday", the long date or
// "Unknown") followed by a line; the cards wrap like words, newest first.
class MyVideosGroupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MyVideosGroupWidget(const QDate &date, QWidget *parent = nullptr);
    ~MyVideosGroupWidget() override;

    QDate date() const;
    QString title() const;
    // Places the card by its modification time, or places it again.
    void addClipWidget(MyVideosClipWidget *card);
    // The cards in their shown order.
    QList<MyVideosClipWidget *> clipWidgets() const;

    // The day words are computed here only, so a page left open past midnight keeps them until
    // the next retranslation.
    void updateTitle();
    void applyStyle();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
