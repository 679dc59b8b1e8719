// com_broker: the outside broker of the hosted environment, which calls a named method of a
// named class on the user's own computer with text arguments and gives back its answer. It
// is a component of the hosting platform and cannot be built here: no broker is installed by
// default, so every call through it fails (false), as an unreachable broker does. Tests and
// a hosting that provides one install an implementation.
//
// The hosted environment is told by the process environment: HQ_HOSTED=1.
#pragma once

#include <QString>
#include <QStringList>

namespace os {

class com_broker {
public:
    virtual ~com_broker() = default;
    // Calls `method` of class `progid` with `arguments` (in broker argument form); the
    // answer, false when the call fails.
    virtual bool invoke(const QString& progid, const QString& method, const QStringList& arguments) = 0;

    // The installed broker; nullptr when none (the default).
    static com_broker* current();
    static void set_current(com_broker* b);

    // The program runs in the hosted environment.
    static bool hosted();

    // Broker argument form: Base64 of the text's UTF-8 with a blank after every character;
    // decode takes the characters at the odd positions and decodes them.
    static QString encode(const QString& text);
    static QString decode(const QString& text);
};

}  // namespace os
