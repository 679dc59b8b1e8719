/*
 * Runs a guest_import on the form's own thread while the form shows its progress. start_click()
 * locks the controls, gives the engine a progress callback and an asker, and unlocks them when the
 * run ends. The asker opens an m_import dialog for a source row with its candidates and hands the
 * answer back to the engine. During the run events are still handled, so running_ guards against a
 * second start, against closing and against the dialog keys.
 */
#include "guests/w_import.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QSpinBox>

#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/modal_run.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "guests/m_import.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/text_literal.h"

using namespace engines::guests;

namespace guests {

namespace {

using xbase::s;

}  // namespace

// One replaceable function for all forms of this class, returned by reference. The dialog lives on
// the stack, and its status is read after the modal run ends and before it is destroyed.
w_import::asker& w_import::ask()
{
    static asker f = [](w_import& form, guest_import& engine, const import_row& source, const std::vector<import_row>& candidates) {
        m_import dialog(form, engine, source, candidates);
        dialog.start();  // its texts, lists and boxes before it shows
        forms::run_modal(dialog, &form);
        return dialog.status;
    };
    return f;
}

w_import::w_import(QWidget* parent) : nelvform(QStringLiteral("w_import"), parent)
{
    using namespace forms;
    const auto tick = [](const char* name, QCheckBox*& out) {
        return widget([name, &out](QWidget* host) -> QWidget* {
            out = new QCheckBox(host);
            out->setObjectName(s(name));
            // no wider than its box, so that a click on what is drawn ticks it
            out->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            return out;
        });
    };
    const auto shown = [](const char* name, nelvtextbox*& out) {
        return make<nelvtextbox>(s(name)).into(out).then<nelvtextbox>([](nelvtextbox* b) { b->setReadOnly(true); });
    };
    // The controls are made as this layout is built, so the connects have to follow it.
    form_builder().place(*this, stack({forms::grid({{label(s("showact")), tick("i_showact", i_showact)},
                                                    {label(s("silence")), tick("i_silence", i_silence)},
                                                    {label(s("stopafter")), widget([this](QWidget* host) -> QWidget* {
                                                         i_stopafter = new QSpinBox(host);
                                                         i_stopafter->setObjectName(s("i_stopafter"));
                                                         i_stopafter->setRange(1, 99999999);
                                                         i_stopafter->setValue(1000);
                                                         return i_stopafter;
                                                     })},
                                                    {label(s("skipamt")), shown("i_skipamt", i_skipamt)},
                                                    {label(s("source")), shown("i_source", i_source)},
                                                    {label(s("table")), shown("i_table", i_table)},
                                                    {label(s("done")), shown("i_done", i_done)}})
                                           .column_stretch({0, 1}),
                                       widget([this](QWidget* host) -> QWidget* {
                                           d_result = new QLabel(host);
                                           d_result->setObjectName(s("d_result"));
                                           d_result->setWordWrap(true);
                                           d_result->setTextFormat(Qt::PlainText);
                                           return d_result;
                                       }),
                                       stretch(), buttons({button("cmdstart", cmdstart), stretch(), button("cmdclose", cmdclose)})}));
    // The two ticks exclude each other without a loop: ticking showact unticks silence, whose
    // handler then finds silence off and leaves showact alone. Unticking either one does not tick
    // the other.
    connect(i_showact, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            i_silence->setChecked(false);
    });
    connect(i_silence, &QCheckBox::toggled, this, [this](bool) { silent_changed(); });
    connect(cmdstart, &QPushButton::clicked, this, [this] { start_click(); });
    connect(cmdclose, &QPushButton::clicked, this, &QWidget::close);
    set_designed_size(520, 340);
    // The keys are off during a run, as running_ is read at the time of each key.
    set_dialog_keys({.active = [this] { return !running_; }});
}

void w_import::init()
{
    nelvform::init();
    // The default is a number here: anything but 0 ticks the box, while a missing or non-numeric
    // one leaves it clear.
    const xbase::value every = nelv1.default_value(s("showact"), xbase::value(0));
    i_showact->setChecked(nelv1.default_st && every.is_numeric() && every.number().to_int() != 0);
    // Called by hand because toggled comes only with a change: silence starts unticked, so without
    // this call the fields of the silent mode would show at the start.
    silent_changed();
    cmdstart->setFocus();
}

// The limit and the skipped count belong to the silent mode and show only in it.
void w_import::silent_changed()
{
    const bool on = i_silence->isChecked();
    if (on)
        i_showact->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{i_stopafter, i_skipamt})
        w->setVisible(on);
    // The prompts are looked up by name, "stopafter" being the label and "i_stopafter" its box;
    // one that isn't found is passed over.
    for (const char* prompt : {"stopafter", "skipamt"})
        if (QWidget* l = findChild<QWidget*>(s(prompt)))
            l->setVisible(on);
}

// Gives the engine's status, or -1 when a run is already on or a store error ended this one.
int w_import::start_click()
{
    if (running_)
        return -1;
    running_ = true;
    d_result->clear();
    // cmdclose is locked with the inputs; the list here and the one that unlocks them at the end
    // must stay the same, or a control stays disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdstart, i_showact, i_silence, i_stopafter, cmdclose})
        w->setEnabled(false);
    const QString limitpath = guest_import::user_limitpath(session(), framework::g().user.g_user);
    // limitpath is captured by value, so the folder check carries its own copy for as long as the
    // engine lives.
    guest_import engine(session(), nelv1, corg, cfirm,
                        [limitpath](const QString& folder) { return framework::house_access::folder_allowed(limitpath, folder); },
                        framework::g());
    // The run blocks the event loop, so the fields would not repaint without processEvents(). User
    // input is left out of it, which keeps clicks and keys from being handled in the middle of a
    // row.
    engine.progress = [this](const QString& source, const QString& table, const QString& done) {
        i_source->setText(source);
        i_table->setText(table);
        i_done->setText(done);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The options are read once here and hold for the whole run.
    import_options o;
    o.show_every = i_showact->isChecked();
    o.silent = i_silence->isChecked();
    o.stop_after = qMax(1, i_stopafter->value());
    int status = -1;
    try {
        status = engine.run(o, [this, &engine](const import_row& source, const std::vector<import_row>& candidates) {
            // With no asker set the engine gets an empty string as the answer, which is not the
            // same as an empty optional.
            return ask() ? ask()(*this, engine, source, candidates) : std::optional<QString>(QString());
        });
    } catch (const db::error& e) {
        d_result->setText(e.message());
    }
    // The engine is asked after the try block, so the skipped count shows for a run cut short by a
    // store error too.
    i_skipamt->setText(QString::number(engine.skipped()));
    // A store error already shown wins over the engine's own problem text.
    if (!engine.problem().isEmpty() && d_result->text().isEmpty())
        d_result->setText(engine.problem());
    for (nelvtextbox* b : {i_source, i_table, i_done})
        b->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdstart, i_showact, i_silence, i_stopafter, cmdclose})
        w->setEnabled(true);
    running_ = false;
    return status;
}

// Disabling cmdclose doesn't cover the window frame, so closing is refused here as well;
// start_click() still uses the form and its fields after the engine returns.
void w_import::closeEvent(QCloseEvent* e)
{
    if (running_) {
        e->ignore();  // the window's close box waits for the run's end
        return;
    }
    nelvform::closeEvent(e);
}

}  // namespace guests
