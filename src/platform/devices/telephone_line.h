// telephone_line: the telephony line of a workstation as caller identification uses it.
// It lists the telephone devices, opens one, and reports the calls on it: the caller's
// number once the line knows it, a call offered, its end and the line's loss. A call's
// connected time stays empty until the call is answered.
#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace devices {

class telephone_line {
public:
    enum class event { caller_number, offering, call_ended, disconnected };
    using listener = std::function<void(event e, int call)>;

    virtual ~telephone_line();

    // Switched on while the device choice is usable.
    virtual void set_enabled(bool on) = 0;
    virtual bool enabled() const = 0;
    virtual QStringList devices() const = 0;
    // Opens device `position` (from 0); false with error_text() when it does not open.
    virtual bool open(int position) = 0;
    virtual void close() = 0;
    virtual bool active() const = 0;
    virtual QString error_text() const = 0;

    // The current call.
    virtual QString caller_number() const = 0;
    virtual bool call_active() const = 0;
    virtual QDateTime connected_at() const = 0;  // invalid until answered

    void set_listener(listener l) { listener_ = std::move(l); }

    // The workstation's line as the program installed it (tests and demonstrations install a
    // simulator); nullptr while none is installed.
    static telephone_line* installed();
    static void install(std::shared_ptr<telephone_line> line);

protected:
    void raise(event e, int call) const
    {
        if (listener_)
            listener_(e, call);
    }

private:
    listener listener_;
};

}  // namespace devices
