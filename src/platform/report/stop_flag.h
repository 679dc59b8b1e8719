// The converter's stop request: Escape anywhere raises it (escape_filter), every export clears
// it before rendering, and a rendering run stops between pages when it is raised.
#pragma once

#include <QObject>

namespace report {

class stop_flag {
public:
    static void raise();
    static void clear();
    static bool raised();
};

// Application-wide event filter that raises the stop flag on Escape; the shell installs it
// once on the application object.
class escape_filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace report
