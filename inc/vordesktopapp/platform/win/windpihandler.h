#pragma once

#include "platform/common/result.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <memory>

// Hands Qt the screens' scale factors through environment variables before the application
// object exists. The DPI figures come from a DpiSource; the default one asks the screens Qt
// reports (none before the application object exists, so the start-up takes the system road).
// Until init() has finished, log lines are collected for the start-up to write out later.
class WinDpiHandler : public QObject
{
    Q_OBJECT

public:
    enum ScaleMode { QtAutoScale = 0, Integral = 1, Float = 2 };

    struct MonitorInfo
    {
        quintptr handle = 0;
        QString deviceId;
        QString deviceName;
        QString deviceString;
        QRect monitorRect;
        QRect workRect;
        bool primary = false;
        bool attachedToDesktop = true;
        bool mirroring = false;
        bool readable = true; // its information and display device could be read
    };

    class DpiSource
    {
    public:
        virtual ~DpiSource() = default;
        // The per-monitor interface: its library and its two functions.
        virtual bool loadLibrary() = 0;
        virtual bool hasSetProcessDpiAwareness() = 0;
        virtual bool hasGetDpiForMonitor() = 0;
        virtual plat::Result setProcessDpiAwareness() = 0; // per monitor
        virtual QVector<MonitorInfo> monitors() = 0;       // in enumeration order
        virtual bool dpiForMonitor(const MonitorInfo &monitor, int *dpi) = 0;
        // The older, system-wide interface.
        virtual bool setProcessDpiAware() = 0;
        virtual int systemDpi() = 0;
    };

    static std::unique_ptr<DpiSource> createDefaultSource();

    explicit WinDpiHandler(std::unique_ptr<DpiSource> source = createDefaultSource(),
                           QObject *parent = nullptr);
    ~WinDpiHandler() override;

    static WinDpiHandler *instance();

    void init(int mode);
    bool isInitialized() const;
    QString initLog() const;
    bool isPerMonitor() const;
    QVector<float> scales() const;

    int dpiAt(const QPoint &point);
    double scaleAt(const QPoint &point);
    int scalePercentAt(const QPoint &point);

    // Mode Integral rounds to whole numbers with .5 going down; the others keep the factor.
    static double roundedScale(double scale, int mode);
    // "2" for whole numbers, else two decimals ("1.25", "1.50").
    static QString scaleText(double scale);

private:
    class Private;
    std::unique_ptr<Private> d;
};
