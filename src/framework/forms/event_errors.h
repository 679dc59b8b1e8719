// Errors that leave an event. Both programs deliver their events through one application
// object, `forms::desk_application`, whose `notify` catches whatever a handler let escape
// (a click, a key, a timer, a socket's signal): the step is abandoned where it failed, the
// user is told over the window he works in, the error is recorded in the error log, and the
// event loop goes on. The table layer's guards have rolled back what the step had begun
// while the error unwound.
//
// A database another desk holds beyond the busy wait, or a record lock not granted, is told
// with the text row "msgbusy" of the form that received the event; any other error of the
// table layer with the database box of a failed save; any other error with "msgstepfail"
// and its message. Unattended nothing waits: the notice goes to the run log, the record to
// the program's own error file, and the program carries on with its run.
#pragma once

#include <exception>

#include <QApplication>

class QObject;
class QWidget;
class nelvform;

namespace db {
class error;
}

namespace forms {

// Tells a store error over `form`, as a desk meets it anywhere: "msgbusy" for a database
// another desk holds beyond the busy wait or a record lock not granted, the database box of
// a failed save (naming `table`) for the rest. With the form's texts out of reach (the held
// database may hold the configuration too), the table layer's own words.
void tell_store_error(nelvform& form, const db::error& e, const QString& table, QWidget* owner, const QString& source);

// Tells and records `e`, which left the handling of an event sent to `receiver` (null when
// the receiver went meanwhile).
void event_failed(const std::exception& e, QObject* receiver);

class desk_application : public QApplication {
public:
    desk_application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace forms
