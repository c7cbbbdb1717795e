#pragma once

#include <QPair>
#include <QVariant>
#include <QWidget>

class BaseMediaRepository;

// One labelled editor of one clip property. Its owner shows the clip's value in it and writes
// what the user changes; the editor itself never touches the document. It reports whether a
// change belongs to a gesture still going on (a slider or a crop rectangle being dragged), so
// the owner can merge one gesture into one undo step.
class PropertyEditor : public QWidget
{
    Q_OBJECT

public:
    enum Type {
        Integer = 0,
        SpeedSlider = 1,
        Duration = 2,
        Combo = 3,
        Check = 4,
        InvertedCheck = 5,
        Repository = 6,
        CropRect = 7,
        RotateFlip = 8,
        FrameScaleStrategy = 9,
        PlainText = 10,
        Position = 11,
        TextSizeSlider = 12,
        TextAnimationSpeedSlider = 13,
        SimpleColorPicker = 14
    };
    Q_ENUM(Type)

    PropertyEditor(Type type, const QString &property, QWidget *parent = nullptr);
    ~PropertyEditor() override;

    void setValue(const QVariant &value);
    // As setValue without this editor's valueChanged for what is reported during the call.
    void setValueSilently(const QVariant &value);
    QVariant value() const;
    void setDefaultValue(const QVariant &value);
    QVariant defaultValue() const;
    QString property() const;
    Type type() const;
    QWidget *editor() const;

    // Each setter does nothing on an editor of another kind.
    void setSliderParams(int min, int max, int value, int singleStep, int pageStep);
    // (data, text) pairs: known data is renamed, new data appended; nothing is removed.
    void setComboItems(const QList<QPair<QString, QString>> &items);
    void setRepository(BaseMediaRepository *repository);

    void retranslate();
    void applyStyle();

    // The untranslated marker title for keys without a title of their own.
    static QString titleForProperty(const QString &property);
    static QString iconForProperty(const QString &property);

signals:
    void valueChanged(const QString &property, bool insideChanging);

private:
    class Private;
    Private *d;
};
