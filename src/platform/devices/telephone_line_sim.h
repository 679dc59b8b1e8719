// telephone_line_sim: a telephone line driven by a test or a demonstration: devices to
// offer, devices that refuse to open, and calls that ring, are answered and end, each step
// raising the events a real line raises (the caller number and the offering may both come,
// and more than once).
#pragma once

#include "platform/devices/telephone_line.h"

namespace devices {

class telephone_line_sim : public telephone_line {
public:
    explicit telephone_line_sim(QStringList devices = {QStringLiteral("Line 1")}) : devices_(std::move(devices)) {}

    void set_enabled(bool on) override { enabled_ = on; }
    bool enabled() const override { return enabled_; }
    QStringList devices() const override { return enabled_ ? devices_ : QStringList{}; }
    bool open(int position) override;
    void close() override { active_ = false; }
    bool active() const override { return active_; }
    QString error_text() const override { return error_; }
    QString caller_number() const override { return number_; }
    bool call_active() const override { return in_call_; }
    QDateTime connected_at() const override { return connected_; }

    // Devices whose open fails with `error`.
    void refuse(int position, const QString& error);

    // A call rings: the number is known and offered (caller-number event, then offering).
    void ring(const QString& number, int call = 1);
    // Only the one event, again (a line that repeats itself).
    void repeat(event e, int call = 1) { raise(e, call); }
    void answer(const QDateTime& at);
    void hang_up(int call = 1);
    void disconnect();

private:
    QStringList devices_;
    int refused_ = -1;
    QString refused_error_;
    bool enabled_ = false, active_ = false, in_call_ = false;
    QString error_, number_;
    QDateTime connected_;
};

}  // namespace devices
