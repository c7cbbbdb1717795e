/*
 * Declares the exclusive button group; the overloads without a type create buttons of buttonType,
 * which starts at -1 and is passed on to the style unchanged.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class VorButton;

// Toolkit buttons that behave like radio buttons: at most one is checked, and callers address
// them by a data value attached to each, not by position.
class VorExclusiveButtonGroup : public QObject
{
    Q_OBJECT

public:
    VorExclusiveButtonGroup(int buttonType, QObject *parent = nullptr);
    explicit VorExclusiveButtonGroup(QObject *parent = nullptr);

    VorButton *addButton(VorButton *button, const QVariant &userData = QVariant());
    VorButton *createButton(const QVariant &userData, const QString &iconName);
    VorButton *createButton(int buttonType, const QVariant &userData, const QString &iconName);
    void createButtons(const QList<QVariant> &values, const QVariant &checkedValue);
    void createButtons(int buttonType, const QList<QVariant> &values, const QVariant &checkedValue);

    QList<VorButton *> buttons() const;
    int buttonType() const { return m_buttonType; }
    void setButtonType(int type) { m_buttonType = type; }
    VorButton *buttonByData(const QVariant &data) const;
    VorButton *checkedButton() const;
    QVariant checkedData() const;
    bool setCheckedData(const QVariant &data);
    bool setCheckedDataSilently(const QVariant &data);

    // Static, since the data lives on the button rather than in a group.
    static bool setButtonData(VorButton *button, const QVariant &data);
    static QVariant buttonData(VorButton *button);

signals:
    // Emitted only when a button becomes checked, carrying its data.
    void toggled(VorButton *button, QVariant userData);

private:
    void onToggled(VorButton *button, bool checked);
    void checkOnly(VorButton *button);

    // QPointer entries read null once a button is deleted, so readers skip them.
    QList<QPointer<VorButton>> m_buttons;
    int m_buttonType = -1;
};
