// dial_line: the optional dial-up line of a run that reaches outside (the synchronisation's
// general setting "RasPhone", the automatic update's "RasFTP", name its phone-book entry;
// empty: no line). `none` never dials; `nmcli` brings a NetworkManager
// connection of that name up and down, started with an argument list (the entry is never
// part of a command text) and waited for at most the run's time-out.
#pragma once

#include <memory>

#include <QString>

namespace os {

class dial_line {
public:
    virtual ~dial_line() = default;
    virtual QString entry() const = 0;     // the phone-book entry; empty: no dialling
    virtual bool connected() = 0;
    virtual int connect() = 0;             // 0: connected; otherwise the failure's number
    virtual void disconnect() = 0;

    static std::unique_ptr<dial_line> none();
    static std::unique_ptr<dial_line> nmcli(const QString& entry, int timeout_seconds);
    // "none" for an empty entry, else nmcli.
    static std::unique_ptr<dial_line> for_entry(const QString& entry, int timeout_seconds);
};

}  // namespace os
