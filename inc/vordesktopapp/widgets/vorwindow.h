#pragma once

#include <QWidget>

// A frameless top-level window of the toolkit.
class VorWindow : public QWidget
{
    Q_OBJECT

public:
    enum class ShadowRendererType {
        Custom_D2D_Compatible = 0,
        DWM_API = 1,
        Not_Set = 2,
        Default = 3
    };
    Q_ENUM(ShadowRendererType)
    enum ShowStrategy { NoChange = 0, CenteredOnParent = 1, CursorPos = 2, CursorScreen = 3 };
    Q_ENUM(ShowStrategy)

    explicit VorWindow(int frameFlags = 0, QWidget *parent = nullptr,
                       ShadowRendererType renderer = ShadowRendererType::Default);
    ~VorWindow() override;

    int frameFlags() const { return m_frameFlags; }

    // Retranslates the window's own texts.
    virtual void translateUi() {}

private:
    int m_frameFlags = 0;
};
