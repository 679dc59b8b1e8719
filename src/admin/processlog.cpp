/*
 * Builds the dialog that rolls a log back or forward from a given time and, optionally, a given
 * log ID. Two radio buttons choose the direction, and process_changed rewrites the prompts and the
 * run button to suit. go collects the controls into one replay_args and runs the engine's
 * ProcessLog under the base class's progress window.
 */
#include "admin/processlog.h"

#include <QButtonGroup>
#include <QRadioButton>

#include "admin/va_parts.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/session.h"

using namespace engines::admin;

namespace admin {

processlog::processlog(int log, QWidget* parent) : log_dialog(QStringLiteral("processlog"), log, parent)
{
    using namespace forms;
    // Created by hand and kept as members because process_changed() rewrites their texts; the
    // layout below only places them.
    lblDate = new nelvprompt(QStringLiteral("lbldate"), this);
    lblID = new nelvprompt(QStringLiteral("lblid"), this);
    const auto radio = [](const char* name, const char* text, QRadioButton*& out) {
        // The button is created when the builder calls this function, not here. `out` refers to
        // the form's member, so it is still valid then.
        return widget([=, &out](QWidget* p) -> QWidget* {
            out = new QRadioButton(QString::fromUtf8(text), p);
            out->setObjectName(QString::fromLatin1(name));
            return out;
        });
    };
    form_builder build(*this, nullptr, QString());
    build.place(*this, stack({group(QStringLiteral("process"), {radio("opgProcess1", "Roll &Back", opgProcess1), radio("opgProcess2", "Roll &Forward", opgProcess2)}),
                              group(QStringLiteral("parameters"),
                                    {column({text(QStringLiteral("logname")).unbound().width(320).into(i_logname),
                                             row(lblDate, {text(QStringLiteral("restoredate")).unbound().width(170).into(i_restoredate)}),
                                             row(lblID, {text(QStringLiteral("restoreid")).unbound().width(120).into(i_restoreid)}),
                                             check(QStringLiteral("logupdates")).unbound().into(i_logupdates)})}),
                              buttons({stretch(), make<nelvcmdbutton>(QStringLiteral("cmdGo")).into(cmdGo),
                                       make<nelvcmdbutton>(QStringLiteral("cmdCancel")).into(cmdCancel)})}));
    // The group makes the two buttons exclude each other.
    auto* g = new QButtonGroup(this);
    g->addButton(opgProcess1);
    g->addButton(opgProcess2);
    // The kinds decide what value() yields: ready() needs a datetime, and go() takes the ID only
    // if it is numeric.
    i_restoredate->value_kind = xbase::kind::datetime;
    i_restoreid->value_kind = xbase::kind::number;
    i_restoreid->setMaxLength(12);
    // One connection is enough: the buttons exclude each other, so changing the direction always
    // toggles the first.
    connect(opgProcess1, &QRadioButton::toggled, this, [this] { process_changed(); });
    connect(cmdGo, &QPushButton::clicked, this, [this] { go(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    set_designed_size(460, 300);
}

void processlog::init()
{
    nelvform::init();
    cmdGo->init_texts(nelv1);
    cmdCancel->init_texts(nelv1);
    opgProcess1->setChecked(true);
    i_logupdates->setChecked(true);
    // Starts without an ID, which go() turns into a start key of 0.
    i_restoreid->set_value(xbase::value());
    show_start(*i_restoredate);
    // Called outright, because setChecked signals nothing if the button was already checked. It
    // comes after init_texts so that the direction's own text is what stays on cmdGo.
    process_changed();
    opgProcess1->setFocus();
}

void processlog::process_changed()
{
    const bool back = opgProcess1->isChecked();
    lblDate->setText(back ? QStringLiteral("Date/Time to Roll Back To") : QStringLiteral("Date/Time to Roll Forward From"));
    lblID->setText(back ? QStringLiteral("ID to Roll Back To (incl.)") : QStringLiteral("ID to Roll Forward From"));
    cmdGo->setText(back ? QStringLiteral("Roll Back") : QStringLiteral("Roll Forward"));
}

bool processlog::go()
{
    // The time is required for both directions; the ID is not checked.
    varnak* v = ready(*i_restoredate, QStringLiteral("You must specify a processing date/time"));
    if (!v)
        return false;
    const xbase::value id = i_restoreid->value();
    // Roll Back with ID 1500 gives process "RB" and start_key 1500; Roll Forward with the ID left
    // empty gives "RF" and 0.
    varnak::replay_args a;
    a.process = opgProcess1->isChecked() ? QStringLiteral("RB") : QStringLiteral("RF");
    // The path is taken from the read-only box that show_start filled; a value that is not text
    // gives an empty path.
    a.log = i_logname->value().is_text() ? i_logname->value().text() : QString();
    a.restore_to = i_restoredate->value();
    a.log_changes = i_logupdates->isChecked();
    a.start_key = id.is_numeric() ? id.number().to_int() : 0;
    // The arguments may be captured by reference, since run() finishes the work before it returns.
    run(*v, [&] { v->ProcessLog(session(), a); });
    // Says that the replay was run, not that it succeeded; after an error run() has already closed
    // the dialog.
    return true;
}

}  // namespace admin
