#include "platform/devices/telephone_line.h"

#include "platform/devices/telephone_line_sim.h"

namespace devices {

telephone_line::~telephone_line() = default;

namespace {
std::shared_ptr<telephone_line>& installed_line()
{
    static std::shared_ptr<telephone_line> line;
    return line;
}
}  // namespace

telephone_line* telephone_line::installed() { return installed_line().get(); }

void telephone_line::install(std::shared_ptr<telephone_line> line) { installed_line() = std::move(line); }

bool telephone_line_sim::open(int position)
{
    active_ = false;
    error_.clear();
    if (!enabled_ || position < 0 || position >= devices_.size()) {
        error_ = QStringLiteral("No such device");
        return false;
    }
    if (position == refused_) {
        error_ = refused_error_;
        return false;
    }
    active_ = true;
    return true;
}

void telephone_line_sim::refuse(int position, const QString& error)
{
    refused_ = position;
    refused_error_ = error;
}

void telephone_line_sim::ring(const QString& number, int call)
{
    if (!active_)
        return;
    number_ = number;
    in_call_ = true;
    connected_ = QDateTime();
    raise(event::caller_number, call);
    raise(event::offering, call);
}

void telephone_line_sim::answer(const QDateTime& at) { connected_ = at; }

void telephone_line_sim::hang_up(int call)
{
    in_call_ = false;
    raise(event::call_ended, call);
}

void telephone_line_sim::disconnect()
{
    in_call_ = false;
    active_ = false;
    raise(event::disconnected, 0);
}

}  // namespace devices
